// The client of the added service's alert procedures: a text message (SMS) to one receiver, or
// one voice message (VMS) to up to three, each a stored procedure run on the alert database,
// which delivers them to the phones. It also holds the numbers the user set, read from the
// registry. Both programs use it: NORVI for its alerts, Trendlomark for its test sends.
//
// The sends block until the server answered or the timeouts of the database settings ran out
// (about ten seconds to log in, fifteen for the call): run them on a worker thread. They read
// only their arguments and the settings file, so a worker may send while the UI thread loads
// the numbers again.
#pragma once

#include <string>
#include <vector>

#include "platform/alert_database.h"
#include "platform/registry_store.h"

namespace dvr {

constexpr const char* kSmsRegistryKey = "Software\\KeldoReriZov\\SMS";
constexpr const char* kSmsProcedure = "vexo_sms_control";
constexpr const char* kVoiceProcedure = "vexo_vms_control";

class CSmsAlertSender {
public:
    // databaseSettings: the database settings file of the program folder (ALERTDB.ini), read
    // at every send, so a changed server takes effect without a restart.
    explicit CSmsAlertSender(std::string databaseSettings);
    virtual ~CSmsAlertSender() = default;

    // Reads the sender number "TEL1" and the receivers "TEL2", "TEL2_2", "TEL2_3" (stored
    // encoded) from the registry key, writing an empty value for each missing one. False when
    // the key cannot be opened or created or a value cannot be written: the program then ends.
    bool LoadSmsSettings(const platform::RegistryStore& registry);

    // One text message: vexo_sms_control (receiver, sender, kind, text, account). The date is
    // not sent. True when the server ran the request.
    bool SendSmsAlert(const std::string& sender, const std::string& receiver,
                      const std::string& kind, const std::string& text, const std::string& date,
                      const std::string& account, std::string* error = nullptr) const;

    // One voice message: vexo_vms_control (receiver count, sender, text, account, receiver 1,
    // 2, 3, account); an absent receiver is the empty text and is not counted.
    bool SendVoiceAlert(const std::string& sender, const std::string& text,
                        const std::string& account, const std::string& receiver1,
                        const std::string& receiver2, const std::string& receiver3,
                        std::string* error = nullptr) const;

    const std::string& SenderNumber() const { return sender_; }
    const std::string& FirstReceiver() const { return receiver1_; }
    const std::string& SecondReceiver() const { return receiver2_; }
    const std::string& ThirdReceiver() const { return receiver3_; }

private:
    bool Call(const char* procedure, const std::vector<platform::SqlValue>& values,
              std::string* error) const;

    std::string databaseSettings_;
    std::string sender_;
    std::string receiver1_;
    std::string receiver2_;
    std::string receiver3_;
};

}  // namespace dvr
