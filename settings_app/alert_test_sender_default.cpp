// The alert database client behind the test sends, and the on-line test.
#include <QNetworkInterface>

#include "settings_app/alert_test_sends.h"

namespace trendlomark {

namespace {
// Stands where the recorder's alert sender is not part of this build yet: nothing is sent and
// the dialog says so.
class UnavailableSender : public AlertTestSender {
public:
    bool Available() const override { return false; }
    bool SendSmsAlert(const std::string&, const std::string&, const std::string&,
                      const std::string&, const std::string&, const std::string&) override {
        return false;
    }
    bool SendVoiceAlert(const std::string&, const std::string&, const std::string&,
                        const std::string&, const std::string&, const std::string&) override {
        return false;
    }
};
}  // namespace

std::unique_ptr<AlertTestSender> MakeAlertTestSender(const std::string& /*programFolder*/) {
    return std::make_unique<UnavailableSender>();
}

bool IsOnline() {
    // Any connection counts: an interface that is up, not the loopback, with an address.
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const auto flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) &&
            flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !iface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

}  // namespace trendlomark
