#include "dvr/remote/service_sign_in.h"

#include "platform/profile_file.h"

namespace dvr {

namespace {
constexpr const char* kSection = kServiceSignInSection;
}

ServiceSignIn ReadServiceSignIn(const std::string& path) {
    platform::ProfileFile file(path);
    ServiceSignIn signIn;
    const std::string check = file.GetString(kSection, "CHK", "5", 2);
    if (check == "0") {
        file.WriteString(kSection, "CHK", "1");
        return signIn;
    }
    if (check != "1") {
        return signIn;
    }
    const std::string account = file.GetString(kSection, "ID", "", 16);
    if (account.empty()) {
        return signIn;
    }
    signIn.account = account;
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
    return account.empty() ? std::string(kNoServiceAccount) : account;
}

}  // namespace dvr
