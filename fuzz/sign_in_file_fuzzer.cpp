// The added service's sign-in file "MSET.ini" as the launcher, a user or a damaged disk leaves
// it: the recorder's start-up reading, the account its alerts name and the launcher's own
// reading each give bounded values, and the start-up's one write (a failed sign-in turned into
// a retry) changes CHK alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "dvr/remote/service_sign_in.h"
#include "fuzz/scratch_file.h"
#include "launcher/sign_in_record.h"
#include "platform/profile_file.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = WriteScratchFile(dvr::kServiceSignInFile, bytes);
    const platform::ProfileFile before(path);
    const std::optional<std::string> check = before.Find(dvr::kServiceSignInSection, "CHK");
    const std::optional<std::string> id = before.Find(dvr::kServiceSignInSection, "ID");
    const std::optional<std::string> pwd = before.Find(dvr::kServiceSignInSection, "PWD");

    const dvr::ServiceSignIn signIn = dvr::ReadServiceSignIn(path);
    Check(signIn.account.size() <= 15 && signIn.passwordDigest.size() <= 32);
    if (signIn.result == dvr::kServiceSignedIn) {
        Check(!signIn.account.empty() && !signIn.passwordDigest.empty());
    } else {
        Check(signIn.result == dvr::kServiceNotSignedIn && signIn.passwordDigest.empty());
    }
    const platform::ProfileFile after(path);
    Check(after.Find(dvr::kServiceSignInSection, "ID") == id);
    Check(after.Find(dvr::kServiceSignInSection, "PWD") == pwd);
    if (after.Find(dvr::kServiceSignInSection, "CHK") != check) {
        Check(after.Find(dvr::kServiceSignInSection, "CHK") == "1");
    }

    Check(!dvr::ReadAlertAccount(path).empty());
    const lumvik::SignInRecord record(path);
    record.StoredAccount();
    record.StoredDigest();
    return 0;
}
