#include "dvr/core/settings_store.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdlib>

#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {
constexpr std::size_t kNameSize = 22;
constexpr int kMaxThreshold1 = 255;
constexpr int kMaxThreshold2 = 16;
// What a schedule or exit-time key holds when nothing is set.
constexpr int kUnset = 100;

std::string ChannelSection(int channel) {
    return "CH" + std::to_string(channel);
}
std::string MotionSection(int channel) {
    return ChannelSection(channel) + "MOTION";
}

struct Bounds {
    int low;
    int high;      // a value above becomes this
    int belowLow;  // a value below low becomes this
};

// A whole number brought within bounds; what is not a whole number reads as the default.
// Either is noted in `replaced`.
int ReadBounded(const platform::ProfileSnapshot& settings, const std::string& section,
                const std::string& key, int defaultValue, const Bounds& bounds,
                std::vector<std::string>* replaced) {
    const int value = ReadNumber(settings, section, key, defaultValue, AnyWholeNumber, replaced);
    const int used = value < bounds.low ? bounds.belowLow : std::min(value, bounds.high);
    if (used != value && replaced != nullptr) {
        replaced->push_back(
            ReplacedSetting(settings, section, key, std::to_string(defaultValue), used));
    }
    return used;
}

int AlertHoldOff(const platform::ProfileSnapshot& settings, std::vector<std::string>* replaced) {
    const int messageInterval = ReadNumber(settings, "SMSGAP", "GAP", 0, IsAlertInterval, replaced);
    if (messageInterval > 0) {
        return messageInterval * 60;
    }
    return ReadNumber(settings, "SMSREPEAT", "REPEAT", 1, IsAlertHoldOff, replaced);
}
}  // namespace

SettingsStore::SettingsStore(platform::ProfileFile& file, std::string programFolder)
    : file_(file), programFolder_(std::move(programFolder)) {}

int SettingsStore::ReadAlertHoldOff(std::vector<std::string>* replaced) {
    return AlertHoldOff(platform::ProfileSnapshot(file_), replaced);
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
    int count = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
    if (error != std::errc() || count > INT_MAX / 60) {
        return -1;
    }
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
    LoadMotion(platform::ProfileSnapshot(file_), channel, options, replaced);
}

void SettingsStore::LoadMotion(const platform::ProfileSnapshot& settings, int channel,
                               ChannelOptions& options, std::vector<std::string>* replaced) {
    const std::string section = MotionSection(channel);
    const auto read = [&](const char* key, int defaultValue, NumberRule rule) {
        return ReadNumber(settings, section, key, defaultValue, rule, replaced);
    };
    options.motionAuto = read("MOTIONAUTO", 1, IsSwitch);
    if (options.motionAuto == 1) {
        file_.WriteString(section, "MOTIONAUTO", "1");
    }
    // The thresholds count only when set by hand; manual ones outside these ranges would count
    // every pixel, or never any block.
    std::vector<std::string>* manual = options.motionAuto == 1 ? nullptr : replaced;
    options.threshold1 =
        ReadBounded(settings, section, "THRESHOLD1", 15, {1, kMaxThreshold1, 1}, manual);
    options.threshold2 =
        ReadBounded(settings, section, "THRESHOLD2", 15, {1, kMaxThreshold2, 1}, manual);
    options.detectorThreshold1 = options.motionAuto == 1 ? 30 : options.threshold1;
    options.detectorThreshold2 = options.motionAuto == 1 ? 16 : options.threshold2;
    const int topX = read("TOPX", 0, IsPictureX);
    const int topY = read("TOPY", 0, IsPictureY);
    const int bottomX = read("BOTTOMX", 0, IsPictureX);
    const int bottomY = read("BOTTOMY", 0, IsPictureY);
    options.alarmSound = read("SOUND", 0, IsSwitch);
    options.areaTint = read("MOTIONTRACKER", 0, IsSwitch);
    options.sms = read("SMS", 0, IsSwitch);
    options.vms = read("VMS", 0, IsSwitch);
    ApplyMotionArea(options, topX, topY, bottomX, bottomY);
}

void SettingsStore::Load(LoadedSettings& out) {
    // Every key from one reading of the file; the load's own writes go to keys it has read.
    const platform::ProfileSnapshot settings(file_);
    OperatingOptions& options = out.options;
    std::vector<std::string>* replaced = &out.replaced;
    const auto read = [&](const std::string& section, const std::string& key, int defaultValue,
                          NumberRule rule) {
        return ReadNumber(settings, section, key, defaultValue, rule, replaced);
    };
    for (int ch = 1; ch <= kChannels; ++ch) {
        const std::string section = ChannelSection(ch);
        ChannelOptions& channel = options.channel[ch];
        out.names[ch] = settings.GetString(section, "NAME", section, kNameSize);
        file_.WriteString("CAMAREA", "CAM" + std::to_string(ch), "0");
        channel.timeStamp = read(section, "TIMESHOW", 1, IsSwitch);
        // Rates no higher than the lists offer: a huge record rate would repeat every frame
        // without end. A record rate below 1 counts as 3, a display rate below 1 as 1 (it
        // would divide by zero).
        channel.recordRate =
            ReadBounded(settings, section, "FRAME_RATE", 5, {1, kMaxRecordRate, 3}, replaced);
        channel.displayRate =
            ReadBounded(settings, section, "PREVIEW_RATE", 10, {1, kMaxDisplayRate, 1}, replaced);
        channel.displayIntervalMs = 1000 / channel.displayRate;
        // Any other size records nothing: the regular one is used instead.
        channel.resolution = read(section, "RESOLUTION", 1, IsResolution);
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        // A function or hour the reservation dialog never offers would start a function no one
        // chose, or at an hour that never comes: such a key reads as "none".
        const std::string section = ChannelSection(ch);
        for (int day = 1; day <= 7; ++day) {
            const std::string d = std::to_string(day);
            ReservationEntry& entry = options.channel[ch].reservations[day];
            entry.function = read(section, "FUNCTION" + d, kUnset, IsScheduleFunction);
            entry.start = read(section, "STARTTIME-" + d, kUnset, IsScheduleHour);
            entry.endOverMidnight = read(section, "ENDTIME1-" + d, kUnset, IsScheduleHour);
            entry.endSameDay = read(section, "ENDTIME2-" + d, kUnset, IsScheduleHour);
        }
    }
    out.maxWebClients = read("CONNECT", "CONNECTNUMBER", 1, IsWebViewerCount);
    out.webTimeLimit = read("WEBTIME", "TIME", 0, IsWebTimeLimit);

    options.exitHour = read("OPTION", "CloseHour", kUnset, IsExitHour);
    options.exitMinute = read("OPTION", "CloseMin", kUnset, IsExitMinute);
    if (options.exitHour != kUnset && options.exitMinute != kUnset) {
        char text[32];
        std::snprintf(text, sizeof(text), "%02d:%02d", options.exitHour, options.exitMinute);
        out.exitLabel = {text, 0xFFFFFF};
    } else {
        out.exitLabel = {platform::Strings::Get(IDS_NONE), 0x323264};
    }

    // Out of range, every frame would start a new file (0) or the minutes would overflow.
    options.fileHours = ReadBounded(settings, "OPTION", "FileTime", kMinFileHours,
                                    {kMinFileHours, kMaxFileHours, kMinFileHours}, replaced);
    options.rotationSeconds = read("OPTION", "RotationTime", 10, IsRotationSeconds);
    // Bounded once the drives are known.
    options.recordLimitGb = read("HDDSET", "HDD", 1, AnyWholeNumber);
    options.backupLimitGb = read("HDDSET", "BACKUPHDD", 1, AnyWholeNumber);
    out.backupOn = read("OPTION", "BACKUPUSE", 0, AnyWholeNumber) != 0;
    options.autoDelete = read("OPTION", "AUTO", 1, IsSwitch);
    options.autoDeleteBackup = read("OPTION", "AUTOBACKUP", 0, IsSwitch);

    for (int ch = 1; ch <= kChannels; ++ch) {
        LoadMotion(settings, ch, options.channel[ch], replaced);
    }

    const int repeat = ParseSoundRepeat(settings.GetString("SOUNDREPEAT", "REPEAT", "1", 6));
    if (repeat >= 0) {
        options.alarmSoundSeconds = repeat;
    } else {
        replaced->push_back(
            ReplacedSetting(settings, "SOUNDREPEAT", "REPEAT", "1", options.alarmSoundSeconds));
    }
    // The alarm delay is read when an alarm comes; a value it cannot use is told here, once.
    ReadAlarmDelay(settings, replaced);
    read("ALARMDELAY", "SOUND_INCLUDING", 2, IsSoundIncluding);

    const std::string siren = settings.GetString("SIRENDIR", "DIR", "0", 255);
    if (siren != "0") {
        options.alarmSoundFile = siren;
    } else {
        options.alarmSoundFile = DefaultAlarmSoundFile(programFolder_);
        file_.WriteString("SIRENDIR", "DIR", options.alarmSoundFile);
    }

    options.alertHoldOffSeconds = AlertHoldOff(settings, replaced);
    options.alertMessage =
        settings.GetString("SMSMESSAGE", "MSG", platform::Strings::Get(IDS_INTRUDER), 200);
}

}  // namespace dvr
