// The names by which the programs find each other: the recorder's main window caption (which
// the settings program asks to reload), the settings program's file and window name, and the
// number of the reload request.
#pragma once

#include <cstdint>

namespace dvr {

constexpr const char* kMainCaption = "VEXO DVR _ Keldo Zirazer Co.,Ltd.";
constexpr const char* kSettingsProgramFile = "Trendlomark.dll";
constexpr const char* kSettingsProgramCaption = "MOTION-AREA";
// WM_COPYDATA's dwData that asks the recorder to read the motion and alert settings again.
constexpr uint32_t kReloadSettingsRequest = 1000;

}  // namespace dvr
