// The key-writing rules of the settings program: what each control of the form writes to the
// settings file, at the moment the user changes it. Each call updates the channel table and
// writes the keys in the same step, as decimal text or the text named here.
#pragma once

#include <string>

#include "settings_app/channel_motion_table.h"
#include "settings_app/settings_writer.h"

namespace trendlomark {

// The five sensitivity radios, most sensitive first; each sets THRESHOLD1 20, 25, 30, 35 or
// 40 and THRESHOLD2 16.
enum class Sensitivity { VeryHigh, High, Normal, Low, VeryLow };
constexpr int kSensitivityCount = 5;
constexpr int kThreshold2 = 16;
int Threshold1Of(Sensitivity level);
// The radio whose pair the thresholds match; false for any other pair.
bool SensitivityOf(int threshold1, int threshold2, Sensitivity& level);

// A motion area in picture pixels (320 x 240, y from the top), in any corner order.
struct PictureRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    bool operator==(const PictureRect&) const = default;
    PictureRect Normalized() const;
    long Area() const;  // of the normalised rectangle
};

// An area smaller than this many pixels is refused (an 80 x 80 square is the smallest).
constexpr long kMinimumAreaPixels = 6400;

class SettingsEditor {
public:
    SettingsEditor(SettingsWriter& writer, ChannelMotionTable& table);

    ChannelMotionTable& Table() { return table_; }
    const ChannelMotionTable& Table() const { return table_; }
    SettingsWriter& Writer() { return writer_; }

    // --- a channel's page (channel 1-4) ---
    void SetAlarm(int channel, bool on);      // SOUND
    void SetAreaShown(int channel, bool on);  // MOTIONTRACKER
    // SMS and VMS of a channel are never both on: switching one on switches the other off.
    // True when that happened (the form then says so).
    bool SetSms(int channel, bool on);
    bool SetVms(int channel, bool on);
    // On: automatic thresholds (MOTIONAUTO 1, THRESHOLD1/2 0). Off: the Normal pair.
    void SetAutoSensitivity(int channel, bool on);
    void SetSensitivity(int channel, Sensitivity level);
    // Stores the normalised area and CAMAREA CAMNUMBER; false (nothing written) when it is
    // smaller than kMinimumAreaPixels.
    bool SaveArea(int channel, const PictureRect& area);
    // No area, and no area shown.
    void ResetArea(int channel);

    // --- the common page ---
    void SetAlarmSoundPath(const std::string& path);  // SIRENDIR DIR
    void SetAllAlarms(bool on);
    // SMS on (or off) for every channel; switching on turns a channel's VMS off where it was
    // on, and with allVmsChecked (the all-VMS switch was on) every channel's VMS is written
    // "0" and true comes back, for the form to say so and clear that switch. SetAllVms is
    // the mirror image.
    bool SetAllSms(bool on, bool allVmsChecked);
    bool SetAllVms(bool on, bool allSmsChecked);
    void SetRepeatEntry(int index);                 // SOUNDREPEAT REPEAT, from the repeat list
    void SetIntervalEntry(int index);               // SMSGAP GAP, from the interval list
    void SetAlertDelayEntry(int index);             // ALARMDELAY GAP (and SOUND_INCLUDING for none)
    void SetAlertIncluded(bool on);                 // ALARMDELAY SOUND_INCLUDING "1" / "2"
    void SetAlertMessage(const std::string& text);  // SMSMESSAGE MSG

private:
    void WriteChannel(int channel, const char* key, int value);
    bool SetMessageAlert(int channel, bool on, ChannelValues& mine, const char* myKey,
                         ChannelValues& other, const char* otherKey);
    bool SetAllMessageAlerts(bool on, bool otherAllChecked, ChannelValues& mine, const char* myKey,
                             ChannelValues& other, const char* otherKey);

    SettingsWriter& writer_;
    ChannelMotionTable& table_;
};

}  // namespace trendlomark
