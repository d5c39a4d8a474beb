/*
 * Decides whether a test SMS or voice send may proceed and formats its time stamp. Both checks
 * share the common tests in a fixed order: connection, then account, then numbers, so the first
 * failure decides the result.
 */
#include "settings_app/alert_test_sends.h"

#include <cstdio>

#include "dvr/remote/service_sign_in.h"

namespace trendlomark {

std::string ReadServiceAccount(const std::string& programFolder) {
    return dvr::ReadAlertAccount(programFolder + dvr::kServiceSignInFile);
}

namespace {
TestSendCheck CommonChecks(const TestSendInput& input) {
    if (!input.connected) {
        return TestSendCheck::NotConnected;
    }
    // An empty account is no account either: the database would refuse the request anyway.
    if (input.account == dvr::kNoServiceAccount || input.account.empty()) {
        return TestSendCheck::NotSignedIn;
    }
    if (input.sender.empty() || input.receiver.empty()) {
        return TestSendCheck::MissingNumbers;
    }
    return TestSendCheck::Ready;
}
}  // namespace

TestSendCheck CheckSmsTest(const TestSendInput& input) {
    return CommonChecks(input);
}

TestSendCheck CheckVmsTest(const TestSendInput& input) {
    const TestSendCheck check = CommonChecks(input);
    // Equal numbers are refused only for voice sends, and only once every common check has passed.
    if (check == TestSendCheck::Ready && input.sender == input.receiver) {
        return TestSendCheck::SameNumbers;
    }
    return check;
}

std::string TestSendTime(const std::tm& now) {
    char text[64];
    // The year, month and day are printed without zero padding, and the time fields are padded to
    // two digits.
    std::snprintf(text, sizeof(text), "%d-%d-%d %02d:%02d:%02d", now.tm_year + 1900, now.tm_mon + 1,
                  now.tm_mday, now.tm_hour, now.tm_min, now.tm_sec);
    return text;
}

}  // namespace trendlomark
