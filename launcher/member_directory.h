// The added service's member table (vuda_admin_member in the member database): whether a
// member with a given account and password digest exists. The connection comes from the
// [MEMBER] section of the program folder's database settings file; the account and the digest
// are bound as parameters and compared exactly.
#pragma once

#include <optional>
#include <string>

#include "platform/alert_database.h"

namespace lumvik {

class MemberDirectory {
public:
    explicit MemberDirectory(platform::DatabaseLogin login);

    // True when the member exists, false when not, nullopt when the server could not answer
    // (the reason in *error). Blocks for up to the login and query timeouts; safe to call
    // from any thread.
    std::optional<bool> IsMember(const std::string& account, const std::string& digest,
                                 std::string* error = nullptr) const;

private:
    platform::AlertDatabase database_;
};

// The member database's connection from the database settings file of programFolder (ending
// in '/'); nullopt (the reason in *error) when the file is missing, open to others or names no
// connection.
std::optional<platform::DatabaseLogin> ReadMemberLogin(const std::string& programFolder,
                                                       std::string* error = nullptr);

}  // namespace lumvik
