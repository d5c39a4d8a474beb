#include "launcher/sign_in_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "dvr/remote/service_sign_in.h"

namespace lumvik {

namespace {
constexpr const char* kSection = dvr::kServiceSignInSection;
constexpr mode_t kPrivateMode = 0600;
// Large enough for anything typed into the form.
constexpr std::size_t kReadBuffer = 2048;
}  // namespace

const char* CheckText(SignInCheck check) {
    switch (check) {
        case SignInCheck::SignedIn:
            return "1";
        case SignInCheck::Cancelled:
            return "2";
        case SignInCheck::Failed:
            break;
    }
    return "0";
}

SignInRecord::SignInRecord(std::string path) : file_(std::move(path)) {}

std::string SignInRecord::StoredAccount() const {
    return file_.GetString(kSection, "ID", "", kReadBuffer);
}

std::string SignInRecord::StoredDigest() const {
    return file_.GetString(kSection, "PWD", "", kReadBuffer);
}

bool SignInRecord::WriteSignedIn(const std::string& account, const std::string& digest) {
    return Reported(MakePrivate() && file_.WriteString(kSection, "ID", account) &&
                    file_.WriteString(kSection, "PWD", digest) &&
                    file_.WriteString(kSection, "CHK", CheckText(SignInCheck::SignedIn)));
}

bool SignInRecord::WriteCheck(SignInCheck check) {
    return Reported(MakePrivate() && file_.WriteString(kSection, "CHK", CheckText(check)));
}

// NORVI starts whatever the record holds, so a write that failed is reported, not fatal.
bool SignInRecord::Reported(bool written) const {
    if (!written) {
        std::fprintf(stderr, "Lumvik: the sign-in could not be recorded in %s (errno %d)\n",
                     path().c_str(), errno);
    }
    return written;
}

// The profile writer keeps the mode of the file it replaces, so the file is made private
// once, before its first write, and stays so.
bool SignInRecord::MakePrivate() const {
    const int fd = ::open(path().c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                          kPrivateMode);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok && (info.st_mode & 07777) != kPrivateMode) {
        ok = ::fchmod(fd, kPrivateMode) == 0;
    }
    ::close(fd);
    return ok;
}

}  // namespace lumvik
