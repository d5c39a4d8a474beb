// The sign-in record the launcher leaves for the other programs: "MSET.ini" in the program
// folder, section [SIGN], keys ID (the account as typed), PWD (the password digest) and CHK
// (the outcome). PWD serves as the password itself, so the file is kept private to its owner
// (mode 0600): a new file is made so, and a file open to others is closed to them before the
// first write.
#pragma once

#include <string>

#include "platform/profile_file.h"

namespace lumvik {

// The outcome as CHK records it.
enum class SignInCheck { Failed, SignedIn, Cancelled };

// "0", "1" or "2".
const char* CheckText(SignInCheck check);

class SignInRecord {
public:
    explicit SignInRecord(std::string path);

    const std::string& path() const { return file_.path(); }

    // [SIGN] ID and PWD as stored; empty when the file or the key is missing.
    std::string StoredAccount() const;
    std::string StoredDigest() const;

    // An accepted sign-in: ID, PWD and CHK "1". False (and said on standard error) when the
    // file cannot be written.
    bool WriteSignedIn(const std::string& account, const std::string& digest);
    // A failed or cancelled sign-in: CHK only; ID and PWD stay as they are.
    bool WriteCheck(SignInCheck check);

private:
    bool MakePrivate() const;
    bool Reported(bool written) const;

    platform::ProfileFile file_;
};

}  // namespace lumvik
