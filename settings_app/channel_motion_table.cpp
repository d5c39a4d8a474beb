#include "settings_app/channel_motion_table.h"

#include <algorithm>

#include "dvr/core/settings_store.h"

namespace trendlomark {

namespace {
// Buffers as the program has always read them: four characters for the flags and corners,
// nine for the thresholds.
constexpr std::size_t kFlagBuffer = 5;
constexpr std::size_t kThresholdBuffer = 10;

int Read(const platform::ProfileFile& file, const std::string& section, const std::string& key,
         std::size_t buffer) {
    return dvr::ProfileInt(file.GetString(section, key, "0", buffer));
}
}  // namespace

std::string MotionSection(int channel) {
    std::string section = "CH";
    section += std::to_string(channel);
    section += "MOTION";
    return section;
}

bool ChannelMotionTable::HasStoredArea(int channel) const {
    const int i = channel - 1;
    return topX[i] != 0 || topY[i] != 0 || bottomX[i] != 0 || bottomY[i] != 0;
}

bool ChannelMotionTable::AllEqualOne(const ChannelValues& values) const {
    return std::all_of(values.begin(), values.end(), [](int v) { return v == 1; });
}

ChannelMotionTable LoadChannelMotionTable(const platform::ProfileFile& file) {
    ChannelMotionTable table;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int i = ch - 1;
        const std::string section = MotionSection(ch);
        table.topX[i] = Read(file, section, "TOPX", kFlagBuffer);
        table.topY[i] = Read(file, section, "TOPY", kFlagBuffer);
        table.bottomX[i] = Read(file, section, "BOTTOMX", kFlagBuffer);
        table.bottomY[i] = Read(file, section, "BOTTOMY", kFlagBuffer);
        table.sound[i] = Read(file, section, "SOUND", kFlagBuffer);
        table.motionTracker[i] = Read(file, section, "MOTIONTRACKER", kFlagBuffer);
        table.sms[i] = Read(file, section, "SMS", kFlagBuffer);
        table.vms[i] = Read(file, section, "VMS", kFlagBuffer);
        table.motionAuto[i] = Read(file, section, "MOTIONAUTO", kFlagBuffer);
        table.threshold1[i] = Read(file, section, "THRESHOLD1", kThresholdBuffer);
        table.threshold2[i] = Read(file, section, "THRESHOLD2", kThresholdBuffer);
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        std::string key = "CAM";
        key += std::to_string(ch);
        table.cam[ch - 1] = Read(file, "CAMAREA", key, kFlagBuffer);
    }
    return table;
}

}  // namespace trendlomark
