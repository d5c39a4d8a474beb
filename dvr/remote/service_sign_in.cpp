/*
 * Reads the service sign-in section of a profile file: ReadServiceSignIn decides from CHK, ID and
 * PWD whether start-up counts as signed in, and ReadAlertAccount returns the stored ID or a
 * fallback.
 */
#include "dvr/remote/service_sign_in.h"

#include "dvr/core/setting_number.h"
#include "platform/profile_file.h"

namespace dvr {

namespace {
constexpr const char* kSection = kServiceSignInSection;
constexpr int kCheckNotRead = -1;  // no CHK, or one the sign-in never writes: not signed in

// What the sign-in writes: 0 failed, 1 signed in, 2 cancelled.
bool IsSignInCheck(int value) {
    return value >= 0 && value <= 2;
}
}  // namespace

ServiceSignIn ReadServiceSignIn(const std::string& path) {
    platform::ProfileFile file(path);
    ServiceSignIn signIn;
    const int check = ReadNumber(file, kSection, "CHK", kCheckNotRead, IsSignInCheck, nullptr);
    // A failed last sign-in is reported as not signed in but rewritten to 1, so the next read goes
    // on to ID and PWD.
    if (check == 0) {
        file.WriteString(kSection, "CHK", "1");
        return signIn;
    }
    if (check != 1) {
        return signIn;
    }
    const std::string account = file.GetString(kSection, "ID", "", 16);
    if (account.empty()) {
        return signIn;
    }
    signIn.account = account;
    // The ID stays in signIn.account even when PWD is empty, but the result then stays not signed
    // in.
    const std::string digest = file.GetString(kSection, "PWD", "", 33);
    if (digest.empty()) {
        return signIn;
    }
    signIn.passwordDigest = digest;
    signIn.result = kServiceSignedIn;
    return signIn;
}

std::string ReadAlertAccount(const std::string& path) {
    const std::string account =
        platform::ProfileFile(path).GetString(kSection, "ID", kNoServiceAccount, 256);
    // An ID that is present but empty also gives kNoServiceAccount.
    return account.empty() ? std::string(kNoServiceAccount) : account;
}

}  // namespace dvr
