/*
 * Sends a channel's alerts and logs what became of them. SendAlert starts the alarm sound through
 * the host, then, for SMS and then VMS, if the channel wants that kind and its ready flag is set,
 * calls SendKind. SendKind checks the service and the network, optionally starts the hold-off
 * timer, and calls the matching sender. Each sender checks the account and the numbers on the UI
 * thread, copies what the request needs, and posts the database call to the worker. The outcome
 * comes back through post_ and is logged only if the weak pointer taken from self_ still locks;
 * HoldOffEnded reopens the ready flags that gated sends clear.
 */
#include "dvr/remote/alert_dispatcher.h"

#include <cstdio>
#include <iostream>
#include <vector>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/service_sign_in.h"
#include "dvr/video/motion_processing.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr const char* kMessageKind = "1";  // every text message is of kind 1

std::string Text(int id) {
    return platform::Strings::Get(id);
}

// The alert text as it goes out: the text, a blank and the time of day.
std::string WithTime(const std::string& text, const std::tm& now) {
    // Sixteen bytes hold the zero-padded "HH:MM:SS" and its terminator; e.g. 9:05:03 gives "text
    // 09:05:03".
    char clock[16];
    std::snprintf(clock, sizeof(clock), "%02d:%02d:%02d", now.tm_hour, now.tm_min, now.tm_sec);
    return text + " " + clock;
}

std::string DateText(const std::tm& now) {
    char date[48];
    // The year is full and the month and day are not padded, while the time is zero-padded as in
    // WithTime.
    std::snprintf(date, sizeof(date), "%d-%d-%d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return date;
}

void ReportFailure(const char* kind, const std::string& receiver, const std::string& error) {
    // Only failures that came with an error text reach standard error; every failure is still
    // logged to the list by LogSendResult.
    if (!error.empty()) {
        std::cerr << "NORVI: " << kind << " alert to " << receiver << " failed: " << error << '\n';
    }
}

}  // namespace

AlertDispatcher::AlertDispatcher(AlertState state, AlertHost& host, const CSmsAlertSender& sender,
                                 AlertWorker& worker, const platform::Clock& clock,
                                 std::string signInPath, UiPoster post)
    : state_(state),
      host_(host),
      sender_(sender),
      worker_(worker),
      clock_(clock),
      signInPath_(std::move(signInPath)),
      post_(std::move(post)),
      account_(kNoServiceAccount),
      self_(std::make_shared<AlertDispatcher*>(this)) {}

AlertDispatcher::~AlertDispatcher() = default;

void AlertDispatcher::SendMotionAlert(int ch) {
    // Channel arrays are indexed from 1, so 0 and anything above kChannels are dropped before any
    // lookup.
    if (ch < 1 || ch > kChannels) {
        return;
    }
    const std::string& message = state_.options.alertMessage;
    // The text message carries the channel name and a suffix, the voice message only the set
    // message; gate is true, so a sent message closes its kind until the hold-off ends.
    SendAlert(ch, state_.channels.name[ch] + ":" + message + "-VEXO DVR", message, true);
}

void AlertDispatcher::SendCameraTroubleAlert(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    // The same text, the channel number followed by the localized trouble text, serves both kinds;
    // gate is false, so no hold-off starts and no flag is cleared.
    const std::string text = std::to_string(ch) + Text(IDS_CH_CAMERA_TROUBLE);
    SendAlert(ch, text, text, false);
}

void AlertDispatcher::SendAlert(int ch, const std::string& smsText, const std::string& vmsText,
                                bool gate) {
    const ChannelOptions& options = state_.options.channel[ch];
    // The sound starts only when no channel is sounding, so a second channel's motion neither
    // restarts nor takes over a running alarm.
    if (options.alarmSound == 1 && state_.alarm.soundingChannel == 0) {
        host_.StartAlarmSound(ch);
    }
    if (options.sms == 1 && state_.readiness.smsReady) {
        // StopHere means the service is inactive or the network is down, and the same checks would
        // fail for voice, so VMS is not tried.
        if (SendKind(ch, smsText, true, gate) == Step::StopHere) {
            return;
        }
    }
    if (options.vms == 1 && state_.readiness.vmsReady) {
        SendKind(ch, vmsText, false, gate);
    }
}

AlertDispatcher::Step AlertDispatcher::SendKind(int ch, const std::string& text, bool sms,
                                                bool gate) {
    const std::tm now = clock_.LocalNow();
    // Both kinds report under the SMS header, as the list always showed them.
    const std::string header = EventHeader(now, " SMS");
    if (!state_.remote.serviceActive) {
        const std::string line = Blank(Text(IDS_NOT_SERVICE_USER));
        host_.LogEvent(kEventSystem, 0, line, header, line);
        return Step::StopHere;
    }
    if (!host_.IsInternetConnected()) {
        const std::string line = Blank(Text(IDS_CHECK_NET_CONNECTION));
        host_.LogEvent(kEventSystem, 0, line, header, line);
        return Step::StopHere;
    }
    // The hold-off timer starts before the send; HoldOffEnded, on IDT_ALERT_HOLDOFF, reopens both
    // kinds.
    if (gate) {
        host_.SetTimer(IDT_ALERT_HOLDOFF, SecondsToMs(state_.options.alertHoldOffSeconds));
    }
    if (sms) {
        SendSmsAlert(text, ch);
    } else {
        SendVmsAlert(text, ch);
    }
    // The flag is cleared even when the sender stopped at its account or number check, since the
    // senders report nothing back.
    if (gate) {
        (sms ? state_.readiness.smsReady : state_.readiness.vmsReady) = 0;
    }
    return Step::Sent;
}

bool AlertDispatcher::CheckAccount(const std::string& kind) {
    // An empty account is what switching the service off leaves: not signed in either.
    const std::string account = ReadAlertAccount(signInPath_);
    if (account == kNoServiceAccount) {
        const std::string line = Blank(Text(IDS_SERVICE_LOGIN_REQUIRED));
        host_.LogEvent(kEventSystem, 0, line, EventHeader(clock_.LocalNow(), " " + kind), line);
        return false;
    }
    account_ = account;
    return true;
}

void AlertDispatcher::SendSmsAlert(const std::string& text, int ch) {
    if (!CheckAccount("SMS")) {
        return;
    }
    const std::tm now = clock_.LocalNow();
    // The sender number is checked first, then the first receiver; the second and third receivers
    // may be empty.
    const int missing = sender_.SenderNumber().empty()    ? IDS_SMS_SENDER_MISSING
                        : sender_.FirstReceiver().empty() ? IDS_SMS_RECEIVER_MISSING
                                                          : 0;
    if (missing != 0) {
        const std::string line = Blank(Text(missing));
        host_.LogEvent(kEventSystem, ch, line, ChannelEventHeader(now, ch), line);
        return;
    }
    std::vector<std::string> receivers;
    // Receivers are kept in order and empty ones skipped, so each non-empty one gets its own
    // request.
    for (const std::string* receiver :
         {&sender_.FirstReceiver(), &sender_.SecondReceiver(), &sender_.ThirdReceiver()}) {
        if (!receiver->empty()) {
            receivers.push_back(*receiver);
        }
    }
    const std::string senderNumber = sender_.SenderNumber();
    const std::string message = WithTime(text, now);
    const std::string date = DateText(now);
    // Everything the worker needs is copied here, as the lambda runs on the worker thread; only
    // the sender is captured by reference and must outlive the queued work.
    const std::string account = account_;
    std::weak_ptr<AlertDispatcher*> self = self_;
    const CSmsAlertSender& sender = sender_;
    UiPoster post = post_;
    const bool queued = worker_.Post([=, &sender] {
        for (const std::string& receiver : receivers) {
            std::string error;
            const bool sent = sender.SendSmsAlert(senderNumber, receiver, kMessageKind, message,
                                                  date, account, &error);
            if (!sent) {
                ReportFailure("SMS", receiver, error);
            }
            // Each receiver's outcome is posted separately and logged with its "receiver:" prefix.
            post([self, ch, receiver, sent] {
                if (const auto alive = self.lock()) {
                    (*alive)->LogSendResult(ch, receiver + ":",
                                            sent ? IDS_SMS_SENT : IDS_SMS_FAILED);
                }
            });
        }
    });
    // When the worker refuses the job, every receiver is logged as failed at once, on the UI
    // thread.
    if (!queued) {
        for (const std::string& receiver : receivers) {
            LogSendResult(ch, receiver + ":", IDS_SMS_FAILED);
        }
    }
}

void AlertDispatcher::SendVmsAlert(const std::string& text, int ch) {
    if (!CheckAccount("VMS")) {
        return;
    }
    const std::tm now = clock_.LocalNow();
    const int missing = sender_.SenderNumber().empty()    ? IDS_VMS_SENDER_MISSING
                        : sender_.FirstReceiver().empty() ? IDS_VMS_RECEIVER_MISSING
                                                          : 0;
    if (missing != 0) {
        const std::string line = Blank(Text(missing));
        host_.LogEvent(kEventSystem, ch, line, EventHeader(now, " VMS"), line);
        return;
    }
    const std::string senderNumber = sender_.SenderNumber();
    const std::string receiver1 = sender_.FirstReceiver();
    const std::string receiver2 = sender_.SecondReceiver();
    const std::string receiver3 = sender_.ThirdReceiver();
    const std::string message = WithTime(text, now);
    const std::string account = account_;
    std::weak_ptr<AlertDispatcher*> self = self_;
    const CSmsAlertSender& sender = sender_;
    UiPoster post = post_;
    const bool queued = worker_.Post([=, &sender] {
        std::string error;
        // One request carries all three receivers; a failure is reported to standard error under
        // the first receiver only.
        const bool sent = sender.SendVoiceAlert(senderNumber, message, account, receiver1,
                                                receiver2, receiver3, &error);
        if (!sent) {
            ReportFailure("VMS", receiver1, error);
        }
        post([self, ch, sent] {
            if (const auto alive = self.lock()) {
                (*alive)->LogSendResult(ch, "", sent ? IDS_VMS_SENT : IDS_VMS_FAILED);
            }
        });
    });
    if (!queued) {
        LogSendResult(ch, "", IDS_VMS_FAILED);
    }
}

void AlertDispatcher::LogSendResult(int ch, const std::string& logPrefix, int textId) {
    // The log file line gets the prefix; the on-screen list shows the blanked text under the
    // channel header.
    const std::string text = Text(textId);
    host_.LogEvent(kEventSystem, ch, logPrefix + text, ChannelEventHeader(clock_.LocalNow(), ch),
                   Blank(text));
}

void AlertDispatcher::HoldOffEnded() {
    // Both kinds reopen together, whichever one started the hold-off.
    state_.readiness.smsReady = 1;
    state_.readiness.vmsReady = 1;
}

}  // namespace dvr
