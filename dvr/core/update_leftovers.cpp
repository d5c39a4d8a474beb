/*
 * Deletes the updater's leftover program and its marker file, but only when the marker's
 * [VEXOUPDATE] UPDATE reads 1.
 */
#include "dvr/core/update_leftovers.h"

#include <cstdio>

#include "dvr/core/setting_number.h"
#include "dvr/core/settings_store.h"
#include "platform/profile_file.h"

namespace dvr {

void RemoveUpdateLeftovers(const std::string& programFolder) {
    const std::string marker = programFolder + kUpdateFileName;
    const platform::ProfileFile file(marker);
    // With 0 as the default, a missing marker or key leaves both files in place.
    if (ReadNumber(file, "VEXOUPDATE", "UPDATE", 0, IsSwitch, nullptr) != 1) {
        return;
    }
    std::remove((programFolder + "VEXO.exe").c_str());
    std::remove(marker.c_str());
}

}  // namespace dvr
