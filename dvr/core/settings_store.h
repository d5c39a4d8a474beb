// NORVI's reading of its settings file "DERUDUZI.dll": every key, its default and its buffer
// size in one place, so start-up and the reload after the settings program share it. A load
// also writes the few keys a load is meant to write (CAMAREA CAM1-CAM4, MOTIONAUTO when 1,
// SIRENDIR DIR when not chosen).
#pragma once

#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/core/setting_number.h"
#include "platform/profile_file.h"

namespace dvr {

constexpr const char* kSettingsFileName = "DERUDUZI.dll";
constexpr const char* kUpdateFileName = "VEXOUP.ini";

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
    // OperatingOptions flags keep their values. Every value that cannot be used is noted once
    // in `out.replaced`, with the value used instead.
    void Load(LoadedSettings& out);

    // One channel's motion section (also used when the settings program asks for a reload);
    // values that cannot be used (the thresholds only when they are used: manual) are noted in
    // `replaced` when given.
    void LoadMotion(int channel, ChannelOptions& options,
                    std::vector<std::string>* replaced = nullptr);

    // Parses [SOUNDREPEAT] REPEAT: seconds, 0 = no limit, -1 for a text of another form.
    static int ParseSoundRepeat(const std::string& text);

    // The seconds between message alerts: the interval the user chose in the settings program
    // ([SMSGAP] GAP, minutes) when set, else [SMSREPEAT] REPEAT. Start-up and reload alike;
    // values that cannot be used are noted in `replaced` when given.
    int ReadAlertHoldOff(std::vector<std::string>* replaced = nullptr);

private:
    void LoadMotion(const platform::ProfileSnapshot& settings, int channel, ChannelOptions& options,
                    std::vector<std::string>* replaced);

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
