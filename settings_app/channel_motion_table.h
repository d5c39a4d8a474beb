// The per-channel motion and alert values the settings program edits, as read from the settings
// file at start: one array of four per key, index 0-3 for channels 1-4. The form writes an
// entry and its key in the same step (SettingsEditor), so the table always shows the file.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/profile_file.h"

namespace trendlomark {

constexpr int kChannels = 4;

using ChannelValues = std::array<int, kChannels>;

struct ChannelMotionTable {
    ChannelValues topX{};
    ChannelValues topY{};
    ChannelValues bottomX{};
    ChannelValues bottomY{};
    ChannelValues sound{};
    ChannelValues motionAuto{};
    ChannelValues threshold1{};
    ChannelValues threshold2{};
    ChannelValues sms{};
    ChannelValues vms{};
    ChannelValues motionTracker{};
    ChannelValues cam{};  // 1: the recorder runs the camera, so its snapshot is live

    // channel 1-4.
    bool CameraOn(int channel) const { return cam[channel - 1] == 1; }
    bool HasStoredArea(int channel) const;
    bool AllEqualOne(const ChannelValues& values) const;
};

// "CH1MOTION".."CH4MOTION".
std::string MotionSection(int channel);

// Reads every entry; a missing file or key gives 0, and so does a value this program never
// writes (no whole number, or outside the key's range), which is noted in `replaced` when given.
ChannelMotionTable LoadChannelMotionTable(const platform::ProfileFile& file,
                                          std::vector<std::string>* replaced = nullptr);

}  // namespace trendlomark
