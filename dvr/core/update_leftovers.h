// After an outside updater has put a new program in place it leaves "VEXOUP.ini" with
// [VEXOUPDATE] UPDATE=1; the next start removes the updater's "VEXO.exe" and that file.
#pragma once

#include <string>

namespace dvr {

// programFolder ends with '/'. Reports nothing either way.
void RemoveUpdateLeftovers(const std::string& programFolder);

}  // namespace dvr
