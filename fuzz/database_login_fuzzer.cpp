// The database settings file "ALERTDB.ini" as a user or a damaged disk leaves it: reading the
// alert and the member login gives a connection and timeouts in their range, or a clear error.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "fuzz/scratch_file.h"
#include "platform/alert_database.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string path = WriteScratchFile(platform::kDatabaseSettingsFile, bytes);
    ::chmod(path.c_str(), 0600);
    for (const char* section :
         {platform::kAlertDatabaseSection, platform::kMemberDatabaseSection}) {
        std::string error;
        const std::optional<platform::DatabaseLogin> login =
            platform::ReadDatabaseLogin(path, section, &error);
        if (!login) {
            if (error.empty()) {
                std::abort();  // a refusal says why
            }
            continue;
        }
        if (login->connection.empty() || login->loginTimeoutSeconds < 1 ||
            login->queryTimeoutSeconds < 1) {
            std::abort();
        }
    }
    return 0;
}
