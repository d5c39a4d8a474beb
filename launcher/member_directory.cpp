/*
 * Holds a database handle bound to the member connection, and reads that connection from the
 * program folder's settings file. A member check is one parameterised query whose only question is
 * whether it returns a row.
 */
#include "launcher/member_directory.h"

namespace lumvik {

namespace {
// Only whether a row comes back counts.
constexpr const char* kMemberQuery =
    "SELECT user_id FROM vuda_admin_member WHERE user_id = ? AND user_pwd = ?";
}  // namespace

MemberDirectory::MemberDirectory(platform::DatabaseLogin login) : database_(std::move(login)) {}

std::optional<bool> MemberDirectory::IsMember(const std::string& account, const std::string& digest,
                                              std::string* error) const {
    return database_.HasRow(kMemberQuery, {account, digest}, error);
}

std::optional<platform::DatabaseLogin> ReadMemberLogin(const std::string& programFolder,
                                                       std::string* error) {
    // The path is the folder followed by the settings file name, so programFolder must end in '/'.
    return platform::ReadDatabaseLogin(programFolder + platform::kDatabaseSettingsFile,
                                       platform::kMemberDatabaseSection, error);
}

}  // namespace lumvik
