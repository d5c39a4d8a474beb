// The settings file as the settings program reads it at its start: every value of the channel
// table and of the common page is one the program writes (or its default), whatever the file
// holds; every value it could not use is named; and the stored area painted into a picture, as
// a channel page shows it, touches only the picture's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/scratch_file.h"
#include "settings_app/channel_motion_table.h"
#include "settings_app/common_page_lists.h"
#include "settings_app/settings_editor.h"
#include "settings_app/snapshot_loader.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

bool Within(const trendlomark::ChannelValues& values, int low, int high) {
    for (const int value : values) {
        if (value < low || value > high) {
            return false;
        }
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const platform::ProfileFile file(WriteScratchFile("DERUDUZI.dll", bytes));
    std::vector<std::string> replaced;
    const trendlomark::ChannelMotionTable table =
        trendlomark::LoadChannelMotionTable(file, &replaced);
    for (const auto* corner : {&table.topX, &table.bottomX}) {
        Check(Within(*corner, 0, trendlomark::kSnapshotWidth));
    }
    for (const auto* corner : {&table.topY, &table.bottomY}) {
        Check(Within(*corner, 0, trendlomark::kSnapshotHeight));
    }
    for (const auto* flag : {&table.sound, &table.motionAuto, &table.sms, &table.vms,
                             &table.motionTracker, &table.cam}) {
        Check(Within(*flag, 0, 1));
    }
    const trendlomark::CommonPageValues page = trendlomark::ReadCommonPage(file, &replaced);
    Check(page.repeatEntry >= 0 && page.repeatEntry < trendlomark::kRepeatEntries);
    Check(page.intervalEntry >= 0 && page.intervalEntry < trendlomark::kIntervalEntries);
    Check(page.alertDelayEntry >= 0 && page.alertDelayEntry < trendlomark::kAlertDelayEntries);
    Check(!page.alertIncluded || page.alertDelayEntry != 0);
    for (const std::string& line : replaced) {
        Check(line.size() < 512);  // a value is quoted only so far
    }

    static std::vector<uint8_t> picture(trendlomark::kSnapshotBytes);
    for (int ch = 1; ch <= trendlomark::kChannels; ++ch) {
        const int i = ch - 1;
        trendlomark::PaintStoredArea(
            picture, {table.topX[i], table.topY[i], table.bottomX[i], table.bottomY[i]});
        trendlomark::Sensitivity level{};
        trendlomark::SensitivityOf(table.threshold1[i], table.threshold2[i], level);
        table.HasStoredArea(ch);
    }
    return 0;
}
