// The alert database client behind the test sends: the recorder's own alert sender, with the
// database settings file of the program folder.
#include "dvr/remote/sms_alert_sender.h"
#include "platform/alert_database.h"
#include "settings_app/alert_test_sends.h"

namespace trendlomark {

namespace {
class DatabaseTestSender : public AlertTestSender {
public:
    explicit DatabaseTestSender(const std::string& programFolder)
        : sender_(programFolder + platform::kDatabaseSettingsFile) {}
    bool SendSmsAlert(const std::string& sender, const std::string& receiver,
                      const std::string& kind, const std::string& text, const std::string& date,
                      const std::string& account) override {
        return sender_.SendSmsAlert(sender, receiver, kind, text, date, account);
    }
    bool SendVoiceAlert(const std::string& sender, const std::string& text,
                        const std::string& account, const std::string& receiver1,
                        const std::string& receiver2, const std::string& receiver3) override {
        return sender_.SendVoiceAlert(sender, text, account, receiver1, receiver2, receiver3);
    }

private:
    dvr::CSmsAlertSender sender_;
};
}  // namespace

std::unique_ptr<AlertTestSender> MakeAlertTestSender(const std::string& programFolder) {
    return std::make_unique<DatabaseTestSender>(programFolder);
}

}  // namespace trendlomark
