#include "dvr/core/settings_store.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr std::size_t kSize22 = 22;
constexpr std::size_t kMotionSize = 10;
constexpr std::size_t kFlagSize = 5;
constexpr int kMaxMessageIntervalMinutes = 24 * 60;
constexpr const char* kSpaceLimitDefault = "1";
// A replaced value is quoted in the log up to this length.
constexpr std::size_t kMaxQuotedBytes = 64;

// A schedule key holds an hour or function the reservation dialog offers, or "100" for none.
// Anything else would start a function no one chose, or at an hour that never comes.
constexpr int kScheduleUnset = 100;
constexpr const char* kScheduleUnsetText = "100";
constexpr int kScheduleLastHour = 24;
constexpr int kScheduleLastFunction = 2;  // 0 motion, 1 recording, 2 both

bool IsScheduleHour(int value) {
    return value == kScheduleUnset || (value >= 0 && value <= kScheduleLastHour);
}
bool IsScheduleFunction(int value) {
    return value == kScheduleUnset || (value >= 0 && value <= kScheduleLastFunction);
}

std::string ChannelSection(int channel) {
    return "CH" + std::to_string(channel);
}
std::string MotionSection(int channel) {
    return ChannelSection(channel) + "MOTION";
}
}  // namespace

int ProfileInt(const std::string& text) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str()) {
        return 0;
    }
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

std::string ReplacedSetting(const platform::ProfileFile& file, const std::string& section,
                            const std::string& key, const std::string& defaultValue, int used) {
    // The whole value, not what the load's buffer kept of it; a very long one is cut.
    std::string held = file.Find(section, key).value_or(defaultValue);
    if (held.size() > kMaxQuotedBytes) {
        held = platform::TruncateUtf8(held, kMaxQuotedBytes) + "...";
    }
    return "[" + section + "] " + key + "=" + held + " -> " + std::to_string(used);
}

int ReadSpaceLimit(const platform::ProfileFile& file, const std::string& key) {
    return ProfileInt(file.GetString("HDDSET", key, kSpaceLimitDefault, kSize22));
}

SettingsStore::SettingsStore(platform::ProfileFile& file, std::string programFolder)
    : file_(file), programFolder_(std::move(programFolder)) {}

int SettingsStore::ReadInt(const std::string& section, const std::string& key,
                           const char* defaultValue, std::size_t size) {
    return ProfileInt(file_.GetString(section, key, defaultValue, size));
}

int SettingsStore::ReadBounded(const std::string& section, const std::string& key,
                               const char* defaultValue, const Bounds& bounds,
                               std::vector<std::string>& replaced) {
    const std::string text = file_.GetString(section, key, defaultValue, kSize22);
    const int value = ProfileInt(text);
    const int used = value < bounds.low ? bounds.belowLow : std::min(value, bounds.high);
    if (used != value) {
        replaced.push_back(ReplacedSetting(file_, section, key, defaultValue, used));
    }
    return used;
}

int SettingsStore::ReadScheduleKey(const std::string& section, const std::string& key,
                                   bool (*allowed)(int), std::vector<std::string>& replaced) {
    const std::string text = file_.GetString(section, key, kScheduleUnsetText, kSize22);
    const int value = ProfileInt(text);
    if (allowed(value)) {
        return value;
    }
    replaced.push_back(ReplacedSetting(file_, section, key, kScheduleUnsetText, kScheduleUnset));
    return kScheduleUnset;
}

int SettingsStore::ReadAlertHoldOff(std::size_t repeatSize) {
    const int messageInterval = ReadInt("SMSGAP", "GAP", "0", kFlagSize);
    if (messageInterval > 0) {
        return std::min(messageInterval, kMaxMessageIntervalMinutes) * 60;
    }
    return ReadInt("SMSREPEAT", "REPEAT", "1", repeatSize);
}

int SettingsStore::ParseSoundRepeat(const std::string& text) {
    if (text == "1" || text == "99999") {
        return 0;
    }
    if (text.size() < 2) {
        return -1;
    }
    const char unit = text.back();
    const std::string digits = text.substr(0, text.size() - 1);
    if ((unit != 's' && unit != 'm') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    const int count = ProfileInt(digits);
    return unit == 's' ? count : count * 60;
}

std::string DefaultAlarmSoundFile(const std::string& programFolder) {
    std::string folder = programFolder;
    if (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder + platform::Strings::Get(IDS_SIREN_FILE);
}

AreaRect ComputeAreaRect(const MotionArea& area, int scale) {
    AreaRect rect;
    rect.stride = 960 * scale;
    rect.left = std::min(area.left, area.right) * scale;
    rect.right = std::max(area.left, area.right) * scale;
    rect.bottomRow = 240 * scale - std::max(area.top, area.bottom) * scale;
    rect.topRow = 240 * scale - std::min(area.top, area.bottom) * scale;
    return rect;
}

void ApplyMotionArea(ChannelOptions& options, int topX, int topY, int bottomX, int bottomY) {
    // Corners from the file may lie anywhere; the picture is 320 x 240 and nothing outside it
    // may ever be touched.
    topX = std::clamp(topX, 0, 320);
    bottomX = std::clamp(bottomX, 0, 320);
    topY = std::clamp(topY, 0, 240);
    bottomY = std::clamp(bottomY, 0, 240);
    const bool nothingDrawn = (topX <= 2 && topY <= 2 && bottomX == 0 && bottomY == 0) ||
                              (topX == 320 && topY == 240 && bottomX == 320 && bottomY == 240);
    // The detector compares 4x4 blocks; an area narrower or lower than one block has none, and
    // its zero limits would report a whole change on every frame.
    const bool smallerThanBlock = std::abs(topX - bottomX) < 4 || std::abs(topY - bottomY) < 4;
    if (nothingDrawn || smallerThanBlock) {
        options.hasArea = false;
        return;
    }
    options.hasArea = true;
    options.area.left = std::min(topX, bottomX);
    options.area.right = std::max(topX, bottomX);
    options.area.top = std::min(topY, bottomY);
    options.area.bottom = std::max(topY, bottomY);
    const int width = options.area.right - options.area.left;
    const int height = options.area.bottom - options.area.top;
    options.areaPixelLimit = static_cast<int>(double(width) * double(height) * 0.9);
    options.blockLimit = static_cast<int>(double(width / 4) * double(height / 4) * 0.8);
    options.areaRect = ComputeAreaRect(options.area, options.resolution == 2 ? 2 : 1);
}

void SettingsStore::LoadMotion(int channel, ChannelOptions& options,
                               std::vector<std::string>* replaced) {
    const std::string section = MotionSection(channel);
    options.motionAuto = ReadInt(section, "MOTIONAUTO", "1", kMotionSize);
    if (options.motionAuto == 1) {
        file_.WriteString(section, "MOTIONAUTO", "1");
    }
    const std::string threshold1 = file_.GetString(section, "THRESHOLD1", "15", kMotionSize);
    const std::string threshold2 = file_.GetString(section, "THRESHOLD2", "15", kMotionSize);
    options.threshold1 = ProfileInt(threshold1);
    options.threshold2 = ProfileInt(threshold2);
    // Manual thresholds outside these ranges would count every pixel, or never any block.
    options.detectorThreshold1 =
        options.motionAuto == 1 ? 30 : std::clamp(options.threshold1, 1, 255);
    options.detectorThreshold2 =
        options.motionAuto == 1 ? 16 : std::clamp(options.threshold2, 1, 16);
    if (replaced != nullptr && options.motionAuto != 1) {
        if (options.detectorThreshold1 != options.threshold1) {
            replaced->push_back(
                ReplacedSetting(file_, section, "THRESHOLD1", "15", options.detectorThreshold1));
        }
        if (options.detectorThreshold2 != options.threshold2) {
            replaced->push_back(
                ReplacedSetting(file_, section, "THRESHOLD2", "15", options.detectorThreshold2));
        }
    }
    const int topX = ReadInt(section, "TOPX", "0", kFlagSize);
    const int topY = ReadInt(section, "TOPY", "0", kFlagSize);
    const int bottomX = ReadInt(section, "BOTTOMX", "0", kFlagSize);
    const int bottomY = ReadInt(section, "BOTTOMY", "0", kFlagSize);
    options.alarmSound = ReadInt(section, "SOUND", "0", kFlagSize);
    options.areaTint = ReadInt(section, "MOTIONTRACKER", "0", kFlagSize);
    options.sms = ReadInt(section, "SMS", "0", kFlagSize);
    options.vms = ReadInt(section, "VMS", "0", kFlagSize);
    ApplyMotionArea(options, topX, topY, bottomX, bottomY);
}

void SettingsStore::Load(LoadedSettings& out) {
    OperatingOptions& options = out.options;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const std::string section = ChannelSection(ch);
        ChannelOptions& channel = options.channel[ch];
        out.names[ch] = file_.GetString(section, "NAME", section, kSize22);
        file_.WriteString("CAMAREA", "CAM" + std::to_string(ch), "0");
        channel.timeStamp = ReadInt(section, "TIMESHOW", "1", kSize22);
        // Rates no higher than the lists offer: a huge record rate would repeat every frame
        // without end. A record rate below 1 counts as 3, a display rate below 1 as 1 (it
        // would divide by zero).
        channel.recordRate =
            ReadBounded(section, "FRAME_RATE", "5", {1, kMaxRecordRate, 3}, out.replaced);
        channel.displayRate =
            ReadBounded(section, "PREVIEW_RATE", "10", {1, kMaxDisplayRate, 1}, out.replaced);
        channel.displayIntervalMs = 1000 / channel.displayRate;
        const std::string resolution = file_.GetString(section, "RESOLUTION", "1", kSize22);
        channel.resolution = ProfileInt(resolution);
        if (channel.resolution != 1 && channel.resolution != 2) {
            // Any other size records nothing: the regular one is used instead.
            out.replaced.push_back(ReplacedSetting(file_, section, "RESOLUTION", "1", 1));
            channel.resolution = 1;
        }
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        const std::string section = ChannelSection(ch);
        for (int day = 1; day <= 7; ++day) {
            const std::string d = std::to_string(day);
            ReservationEntry& entry = options.channel[ch].reservations[day];
            entry.function =
                ReadScheduleKey(section, "FUNCTION" + d, IsScheduleFunction, out.replaced);
            entry.start = ReadScheduleKey(section, "STARTTIME-" + d, IsScheduleHour, out.replaced);
            entry.endOverMidnight =
                ReadScheduleKey(section, "ENDTIME1-" + d, IsScheduleHour, out.replaced);
            entry.endSameDay =
                ReadScheduleKey(section, "ENDTIME2-" + d, IsScheduleHour, out.replaced);
        }
    }
    out.maxWebClients = ReadInt("CONNECT", "CONNECTNUMBER", "1", kSize22);
    out.webTimeLimit = ReadInt("WEBTIME", "TIME", "0", kSize22);

    options.exitHour = ReadInt("OPTION", "CloseHour", "100", kSize22);
    options.exitMinute = ReadInt("OPTION", "CloseMin", "100", kSize22);
    if (options.exitHour != 100 && options.exitMinute != 100) {
        char text[32];
        std::snprintf(text, sizeof(text), "%02d:%02d", options.exitHour, options.exitMinute);
        out.exitLabel = {text, 0xFFFFFF};
    } else {
        out.exitLabel = {platform::Strings::Get(IDS_NONE), 0x323264};
    }

    // Out of range, every frame would start a new file (0) or the minutes would overflow.
    options.fileHours = ReadBounded("OPTION", "FileTime", "1",
                                    {kMinFileHours, kMaxFileHours, kMinFileHours}, out.replaced);
    options.rotationSeconds = ReadInt("OPTION", "RotationTime", "10", kSize22);
    options.recordLimitGb = ReadSpaceLimit(file_, "HDD");
    options.backupLimitGb = ReadSpaceLimit(file_, "BACKUPHDD");
    out.backupOn = ReadInt("OPTION", "BACKUPUSE", "0", kSize22) != 0;
    options.autoDelete = ReadInt("OPTION", "AUTO", "1", kSize22);
    options.autoDeleteBackup = ReadInt("OPTION", "AUTOBACKUP", "0", kSize22);

    for (int ch = 1; ch <= kChannels; ++ch) {
        LoadMotion(ch, options.channel[ch], &out.replaced);
    }

    const int repeat = ParseSoundRepeat(file_.GetString("SOUNDREPEAT", "REPEAT", "1", 6));
    if (repeat >= 0) {
        options.alarmSoundSeconds = repeat;
    }

    const std::string siren = file_.GetString("SIRENDIR", "DIR", "0", 255);
    if (siren != "0") {
        options.alarmSoundFile = siren;
    } else {
        options.alarmSoundFile = DefaultAlarmSoundFile(programFolder_);
        file_.WriteString("SIRENDIR", "DIR", options.alarmSoundFile);
    }

    options.alertHoldOffSeconds = ReadAlertHoldOff(15);
    options.alertMessage =
        file_.GetString("SMSMESSAGE", "MSG", platform::Strings::Get(IDS_INTRUDER), 200);
}

}  // namespace dvr
