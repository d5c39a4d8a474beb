// NORVI's reading of its settings file "DERUDUZI.dll": every key, its default and its buffer
// size in one place, so start-up and the reload after the settings program share it. A load
// also writes the few keys a load is meant to write (CAMAREA CAM1-CAM4, MOTIONAUTO when 1,
// SIRENDIR DIR when not chosen).
#pragma once

#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "platform/profile_file.h"

namespace dvr {

constexpr const char* kSettingsFileName = "DERUDUZI.dll";
constexpr const char* kUpdateFileName = "VEXOUP.ini";

// Text-to-number as the C library's atoi reads a setting: leading blanks and sign, then
// leading digits; anything else gives 0. Out-of-range values are clamped instead of overflowing.
int ProfileInt(const std::string& text);

// How a replaced setting is reported: "[SECTION] KEY=value -> used", the value as the file
// holds it (defaultValue when the key is missing).
std::string ReplacedSetting(const platform::ProfileFile& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue, int used);

// [HDDSET] HDD or BACKUPHDD as a load reads it (the free-space limits are bounded later, once
// the drives are known).
int ReadSpaceLimit(const platform::ProfileFile& file, const std::string& key);

// What the exit-time label shows after a load.
struct ExitTimeLabel {
    std::string text;
    unsigned colour = 0;  // 0xBBGGRR as the Windows COLORREF
};

// What the settings offer: values above are taken down to these on load.
constexpr int kMinFileHours = 1;
constexpr int kMaxFileHours = 12;
constexpr int kMaxRecordRate = 30;
constexpr int kMaxDisplayRate = 30;

struct LoadedSettings {
    PerChannel<std::string> names{};
    // Values the file held that could not be used, each as "[SECTION] KEY=value -> used".
    std::vector<std::string> replaced;
    OperatingOptions options;
    int maxWebClients = 1;
    int webTimeLimit = 0;
    bool backupOn = false;
    ExitTimeLabel exitLabel;
};

class SettingsStore {
public:
    // programFolder ends with '/'.
    SettingsStore(platform::ProfileFile& file, std::string programFolder);

    // Reads the whole file into `out`'s options (the per-channel arrays and the rest); the
    // OperatingOptions flags keep their values.
    void Load(LoadedSettings& out);

    // One channel's motion section (also used when the settings program asks for a reload);
    // manual thresholds that had to be brought into range are noted in `replaced` when given.
    void LoadMotion(int channel, ChannelOptions& options,
                    std::vector<std::string>* replaced = nullptr);

    // Parses [SOUNDREPEAT] REPEAT: seconds, 0 = no limit, -1 for a text of another form.
    static int ParseSoundRepeat(const std::string& text);

    // The seconds between message alerts: the interval the user chose in the settings program
    // ([SMSGAP] GAP, minutes) when set, else [SMSREPEAT] REPEAT. Start-up and reload alike.
    int ReadAlertHoldOff(std::size_t repeatSize);

private:
    int ReadInt(const std::string& section, const std::string& key, const char* defaultValue,
                std::size_t size);
    struct Bounds {
        int low;
        int high;      // a value above becomes this
        int belowLow;  // a value below low becomes this
    };
    // ReadInt within bounds; a value outside is noted in `replaced`.
    int ReadBounded(const std::string& section, const std::string& key, const char* defaultValue,
                    const Bounds& bounds, std::vector<std::string>& replaced);

    // A key of the weekly schedule: a value `allowed` refuses is noted in `replaced` and reads
    // as "none" (100).
    int ReadScheduleKey(const std::string& section, const std::string& key, bool (*allowed)(int),
                        std::vector<std::string>& replaced);

    platform::ProfileFile& file_;
    std::string programFolder_;
};

// The alarm sound when none was chosen: the shipped siren in the program folder.
std::string DefaultAlarmSoundFile(const std::string& programFolder);

// The motion-area rectangle in the rows of a bottom-up frame; scale 1 for 320x240, 2 for 640x480.
AreaRect ComputeAreaRect(const MotionArea& area, int scale);

// Applies the corner rules: no area for the "nothing drawn" corner sets, else normalises and
// derives the limits and the rectangle.
void ApplyMotionArea(ChannelOptions& options, int topX, int topY, int bottomX, int bottomY);

}  // namespace dvr
