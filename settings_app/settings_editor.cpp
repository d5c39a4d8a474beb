/*
 * Applies each form change to the in-memory channel table and writes the matching key to the
 * settings file in the same call, so the two stay alike. Channel methods take channel numbers 1-4
 * and index the table without checks. SMS and voice alerts exclude each other per channel, and the
 * shared helpers return true when switching one on cleared the other. Sensitivity is stored as a
 * THRESHOLD1 from a fixed five-step table, paired with the fixed kThreshold2.
 */
#include "settings_app/settings_editor.h"

#include <algorithm>
#include <cstdlib>

#include "settings_app/common_page_lists.h"

namespace trendlomark {

namespace {
// One THRESHOLD1 per Sensitivity value, in the enum's order; SensitivityOf searches the same table
// the other way.
constexpr int kThreshold1[kSensitivityCount] = {20, 25, 30, 35, 40};
constexpr int kAutoOffThreshold1 = 30;  // Normal
}  // namespace

int Threshold1Of(Sensitivity level) {
    // Unchecked index: level must be one of the five values.
    return kThreshold1[static_cast<int>(level)];
}

// level is set only on success. (35, kThreshold2) gives index 3, while any other threshold2 fails
// even when threshold1 is in the table.
bool SensitivityOf(int threshold1, int threshold2, Sensitivity& level) {
    if (threshold2 != kThreshold2) {
        return false;
    }
    for (int i = 0; i < kSensitivityCount; ++i) {
        if (kThreshold1[i] == threshold1) {
            level = static_cast<Sensitivity>(i);
            return true;
        }
    }
    return false;
}

PictureRect PictureRect::Normalized() const {
    return {std::min(left, right), std::min(top, bottom), std::max(left, right),
            std::max(top, bottom)};
}

long PictureRect::Area() const {
    const PictureRect n = Normalized();
    // Normalises first, so the result is never negative; the sides are multiplied as long.
    return static_cast<long>(n.right - n.left) * static_cast<long>(n.bottom - n.top);
}

SettingsEditor::SettingsEditor(SettingsWriter& writer, ChannelMotionTable& table)
    : writer_(writer), table_(table) {}

void SettingsEditor::WriteChannel(int channel, const char* key, int value) {
    writer_.WriteInt(MotionSection(channel), key, value);
}

void SettingsEditor::SetAlarm(int channel, bool on) {
    table_.sound[channel - 1] = on ? 1 : 0;
    WriteChannel(channel, "SOUND", table_.sound[channel - 1]);
}

void SettingsEditor::SetAreaShown(int channel, bool on) {
    table_.motionTracker[channel - 1] = on ? 1 : 0;
    WriteChannel(channel, "MOTIONTRACKER", table_.motionTracker[channel - 1]);
}

bool SettingsEditor::SetMessageAlert(int channel, bool on, ChannelValues& mine, const char* myKey,
                                     ChannelValues& other, const char* otherKey) {
    const int i = channel - 1;
    // Mine is written first. The other switch is cleared only when turning on finds it at 1, and
    // turning off never touches it.
    mine[i] = on ? 1 : 0;
    WriteChannel(channel, myKey, mine[i]);
    if (on && other[i] == 1) {
        other[i] = 0;
        WriteChannel(channel, otherKey, 0);
        return true;
    }
    return false;
}

bool SettingsEditor::SetSms(int channel, bool on) {
    return SetMessageAlert(channel, on, table_.sms, "SMS", table_.vms, "VMS");
}

bool SettingsEditor::SetVms(int channel, bool on) {
    return SetMessageAlert(channel, on, table_.vms, "VMS", table_.sms, "SMS");
}

void SettingsEditor::SetAutoSensitivity(int channel, bool on) {
    const int i = channel - 1;
    table_.motionAuto[i] = on ? 1 : 0;
    // Auto writes 0 to both thresholds. Leaving auto stores Normal (30) with kThreshold2, a pair
    // SensitivityOf maps back to a radio. All three keys are written every time.
    table_.threshold1[i] = on ? 0 : kAutoOffThreshold1;
    table_.threshold2[i] = on ? 0 : kThreshold2;
    WriteChannel(channel, "MOTIONAUTO", table_.motionAuto[i]);
    WriteChannel(channel, "THRESHOLD1", table_.threshold1[i]);
    WriteChannel(channel, "THRESHOLD2", table_.threshold2[i]);
}

void SettingsEditor::SetSensitivity(int channel, Sensitivity level) {
    const int i = channel - 1;
    // Leaves motionAuto as it is.
    table_.threshold1[i] = Threshold1Of(level);
    table_.threshold2[i] = kThreshold2;
    WriteChannel(channel, "THRESHOLD1", table_.threshold1[i]);
    WriteChannel(channel, "THRESHOLD2", table_.threshold2[i]);
}

bool SettingsEditor::SaveArea(int channel, const PictureRect& area) {
    // A too-small area is refused before anything is written. Otherwise the stored corners are
    // normalised, and CAMNUMBER is set to the channel just saved.
    if (area.Area() < kMinimumAreaPixels) {
        return false;
    }
    const PictureRect n = area.Normalized();
    const int i = channel - 1;
    table_.topX[i] = n.left;
    table_.topY[i] = n.top;
    table_.bottomX[i] = n.right;
    table_.bottomY[i] = n.bottom;
    WriteChannel(channel, "TOPX", n.left);
    WriteChannel(channel, "TOPY", n.top);
    WriteChannel(channel, "BOTTOMX", n.right);
    WriteChannel(channel, "BOTTOMY", n.bottom);
    writer_.WriteInt("CAMAREA", "CAMNUMBER", channel);
    return true;
}

void SettingsEditor::ResetArea(int channel) {
    const int i = channel - 1;
    // Clears the corners and the area-display switch; CAMNUMBER is left as it is.
    table_.topX[i] = table_.topY[i] = table_.bottomX[i] = table_.bottomY[i] = 0;
    table_.motionTracker[i] = 0;
    for (const char* key : {"TOPX", "TOPY", "BOTTOMX", "BOTTOMY", "MOTIONTRACKER"}) {
        WriteChannel(channel, key, 0);
    }
}

void SettingsEditor::SetAlarmSoundPath(const std::string& path) {
    writer_.Write("SIRENDIR", "DIR", path);
}

void SettingsEditor::SetAllAlarms(bool on) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        SetAlarm(ch, on);
    }
}

// The first pass clears the other switch wherever it was 1 and fills mine in the table. The second
// pass writes mine for all four channels. The result follows the caller's otherAllChecked flag,
// not the table, so turning on may clear some channels and still return false.
bool SettingsEditor::SetAllMessageAlerts(bool on, bool otherAllChecked, ChannelValues& mine,
                                         const char* myKey, ChannelValues& other,
                                         const char* otherKey) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        const int i = ch - 1;
        if (on && other[i] == 1) {
            other[i] = 0;
            WriteChannel(ch, otherKey, 0);
        }
        mine[i] = on ? 1 : 0;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        WriteChannel(ch, myKey, mine[ch - 1]);
    }
    if (on && otherAllChecked) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            other[ch - 1] = 0;
            WriteChannel(ch, otherKey, 0);
        }
        return true;
    }
    return false;
}

bool SettingsEditor::SetAllSms(bool on, bool allVmsChecked) {
    return SetAllMessageAlerts(on, allVmsChecked, table_.sms, "SMS", table_.vms, "VMS");
}

bool SettingsEditor::SetAllVms(bool on, bool allSmsChecked) {
    return SetAllMessageAlerts(on, allSmsChecked, table_.vms, "VMS", table_.sms, "SMS");
}

void SettingsEditor::SetRepeatEntry(int index) {
    // An out-of-range index writes "99999".
    writer_.Write("SOUNDREPEAT", "REPEAT", RepeatEntryValue(index));
}

void SettingsEditor::SetIntervalEntry(int index) {
    // Clamped to the list: -1 writes 1, 40 writes 30, and index 4 writes 5.
    writer_.WriteInt("SMSGAP", "GAP", std::clamp(index, 0, kIntervalEntries - 1) + 1);
}

void SettingsEditor::SetAlertDelayEntry(int index) {
    const int seconds = AlertDelaySeconds(index);
    writer_.WriteInt("ALARMDELAY", "GAP", seconds);
    // Choosing no delay also forces SOUND_INCLUDING to "2"; a non-zero delay leaves it as it was.
    if (seconds == 0) {
        writer_.Write("ALARMDELAY", "SOUND_INCLUDING", "2");
    }
}

void SettingsEditor::SetAlertIncluded(bool on) {
    // ReadCommonPage counts any value other than 2 as included.
    writer_.Write("ALARMDELAY", "SOUND_INCLUDING", on ? "1" : "2");
}

void SettingsEditor::SetAlertMessage(const std::string& text) {
    writer_.Write("SMSMESSAGE", "MSG", text);
}

}  // namespace trendlomark
