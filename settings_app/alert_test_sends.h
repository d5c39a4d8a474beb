// The message-alert dialog's test sends: the checks in their order, and what goes to the alert
// database, through the same alert sender the recorder uses.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>

namespace trendlomark {

// The added-service account: [SIGN] ID of "MSET.ini" in the program folder, read as the
// recorder's alert senders read it ("ERROR" without one).
std::string ReadServiceAccount(const std::string& programFolder);

enum class TestSendCheck {
    Ready,
    NotConnected,    // no network connection
    NotSignedIn,     // no added-service account ("ERROR", or an empty one)
    MissingNumbers,  // no sender or no first receiver
    SameNumbers,     // voice test only: sender and receiver alike
};

struct TestSendInput {
    bool connected = false;
    std::string account;
    std::string sender;
    std::string receiver;
};

TestSendCheck CheckSmsTest(const TestSendInput& input);
TestSendCheck CheckVmsTest(const TestSendInput& input);

// "%d-%d-%d %02d:%02d:%02d" of the local time.
std::string TestSendTime(const std::tm& now);

// The alert database client as the test sends see it; true when the request was executed.
// The sends block until the database answered or timed out: the dialog runs them aside.
class AlertTestSender {
public:
    virtual ~AlertTestSender() = default;
    virtual bool SendSmsAlert(const std::string& sender, const std::string& receiver,
                              const std::string& kind, const std::string& text,
                              const std::string& date, const std::string& account) = 0;
    virtual bool SendVoiceAlert(const std::string& sender, const std::string& text,
                                const std::string& account, const std::string& receiver1,
                                const std::string& receiver2, const std::string& receiver3) = 0;
};

// The recorder's alert sender, with the database settings of the program folder.
std::unique_ptr<AlertTestSender> MakeAlertTestSender(const std::string& programFolder);

}  // namespace trendlomark
