// The main window's text and voice alerts: what a motion or a camera trouble on a channel sends
// and logs, the gate that lets one alert of each kind out per hold-off, and the checks of the
// account and the numbers before a request goes to the database.
//
// Runs on the UI thread. The requests themselves go to the alert worker, which posts each
// outcome back here to be logged; nothing on the UI thread waits on the database.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/remote/alert_worker.h"
#include "dvr/remote/sms_alert_sender.h"
#include "platform/clock.h"

namespace dvr {

// What the alerts need from the main window.
class AlertHost {
public:
    virtual ~AlertHost() = default;
    virtual void StartAlarmSound(int ch) = 0;
    virtual bool IsInternetConnected() = 0;
    virtual void SetTimer(int id, int periodMs) = 0;
    // One event: the log file gets logText (kind, channel), the on-screen list header and
    // listText.
    virtual void LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                          const std::string& listText) = 0;
};

// The main window's members the alerts read, and the two flags they gate with.
struct AlertState {
    const OperatingOptions& options;  // per channel SOUND, SMS, VMS; message; hold-off
    const ChannelState& channels;     // channel names
    const RemoteState& remote;        // the added service is active
    const AlarmState& alarm;          // the sounding channel
    AlertReadiness& readiness;
};

using UiPoster = std::function<void(std::function<void()>)>;

class AlertDispatcher {
public:
    // signInPath: "MSET.ini" of the program folder. post carries work to the UI thread.
    AlertDispatcher(AlertState state, AlertHost& host, const CSmsAlertSender& sender,
                    AlertWorker& worker, const platform::Clock& clock, std::string signInPath,
                    UiPoster post);
    ~AlertDispatcher();
    AlertDispatcher(const AlertDispatcher&) = delete;
    AlertDispatcher& operator=(const AlertDispatcher&) = delete;

    // Motion on a channel: the alarm sound, then a text and a voice message, each when the
    // channel wants it and its kind is ready; a message sent starts the hold-off.
    void SendMotionAlert(int ch);
    // A camera that stopped: the same, with the trouble text; it needs the ready flags but
    // neither clears them nor starts the hold-off.
    void SendCameraTroubleAlert(int ch);
    // The two senders: check the account and the numbers, then queue the requests.
    void SendSmsAlert(const std::string& text, int ch);
    void SendVmsAlert(const std::string& text, int ch);
    // IDT_ALERT_HOLDOFF: both kinds may go out again.
    void HoldOffEnded();

    // The account the last send read ("ERROR" before any).
    const std::string& Account() const { return account_; }

private:
    enum class Step { Sent, Skipped, StopHere };
    void SendAlert(int ch, const std::string& smsText, const std::string& vmsText, bool gate);
    Step SendKind(int ch, const std::string& text, bool sms, bool gate);
    bool CheckAccount(const std::string& kind);
    void LogSendResult(int ch, const std::string& logPrefix, int textId);

    AlertState state_;
    AlertHost& host_;
    const CSmsAlertSender& sender_;
    AlertWorker& worker_;
    const platform::Clock& clock_;
    std::string signInPath_;
    UiPoster post_;
    std::string account_;
    // Outcomes posted after this object is gone must find nothing to log into.
    std::shared_ptr<AlertDispatcher*> self_;
};

}  // namespace dvr
