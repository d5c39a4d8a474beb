/*
 * Builds the channel table from a snapshot of the settings file. Each channel's CHnMOTION section
 * supplies the area corners, switches and thresholds, and the shared CAMAREA section supplies one
 * CAMn key per channel. Every value passes through dvr::ReadNumber with a per-key rule, so the
 * table holds only values the rules accept, or 0.
 */
#include "settings_app/channel_motion_table.h"

#include <algorithm>

#include "dvr/core/setting_number.h"

namespace trendlomark {

// No range check: channel 2 gives "CH2MOTION", and 0 would give "CH0MOTION".
std::string MotionSection(int channel) {
    std::string section = "CH";
    section += std::to_string(channel);
    section += "MOTION";
    return section;
}

bool ChannelMotionTable::HasStoredArea(int channel) const {
    const int i = channel - 1;
    // Channel 1-4, index unchecked. A single non-zero corner counts as stored, unlike
    // PlaceOnStoredArea, which needs all four before it uses the area.
    return topX[i] != 0 || topY[i] != 0 || bottomX[i] != 0 || bottomY[i] != 0;
}

bool ChannelMotionTable::AllEqualOne(const ChannelValues& values) const {
    // Uses only the given array, never the table's own state; every one of the four entries must
    // be 1.
    return std::all_of(values.begin(), values.end(), [](int v) { return v == 1; });
}

ChannelMotionTable LoadChannelMotionTable(const platform::ProfileFile& settings,
                                          std::vector<std::string>* replaced) {
    const platform::ProfileSnapshot file(settings);
    ChannelMotionTable table;
    // Every key reads as 0 when missing or when its value is not one this program writes.
    const auto read = [&](const std::string& section, const std::string& key,
                          dvr::NumberRule rule) {
        // Default 0 for every key; the rule passed in decides which stored numbers are kept.
        return dvr::ReadNumber(file, section, key, 0, rule, replaced);
    };
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int i = ch - 1;
        const std::string section = MotionSection(ch);
        table.topX[i] = read(section, "TOPX", dvr::IsPictureX);
        table.topY[i] = read(section, "TOPY", dvr::IsPictureY);
        table.bottomX[i] = read(section, "BOTTOMX", dvr::IsPictureX);
        table.bottomY[i] = read(section, "BOTTOMY", dvr::IsPictureY);
        table.sound[i] = read(section, "SOUND", dvr::IsSwitch);
        table.motionTracker[i] = read(section, "MOTIONTRACKER", dvr::IsSwitch);
        table.sms[i] = read(section, "SMS", dvr::IsSwitch);
        table.vms[i] = read(section, "VMS", dvr::IsSwitch);
        table.motionAuto[i] = read(section, "MOTIONAUTO", dvr::IsSwitch);
        // Only a pair of the sensitivity list chooses a radio; any other leaves them alone.
        table.threshold1[i] = read(section, "THRESHOLD1", dvr::AnyWholeNumber);
        table.threshold2[i] = read(section, "THRESHOLD2", dvr::AnyWholeNumber);
    }
    // The camera switches sit under CAMAREA as CAM1..CAM4, not in the channel sections.
    for (int ch = 1; ch <= kChannels; ++ch) {
        std::string key = "CAM";
        key += std::to_string(ch);
        table.cam[ch - 1] = read("CAMAREA", key, dvr::IsSwitch);
    }
    return table;
}

}  // namespace trendlomark
