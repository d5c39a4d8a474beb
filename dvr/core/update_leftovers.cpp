#include "dvr/core/update_leftovers.h"

#include <cstdio>

#include "dvr/core/settings_store.h"
#include "platform/profile_file.h"

namespace dvr {

void RemoveUpdateLeftovers(const std::string& programFolder) {
    const std::string marker = programFolder + kUpdateFileName;
    const platform::ProfileFile file(marker);
    if (file.GetString("VEXOUPDATE", "UPDATE", "0", 2) != "1") {
        return;
    }
    std::remove((programFolder + "VEXO.exe").c_str());
    std::remove(marker.c_str());
}

}  // namespace dvr
