// The recorder's settings file as a user, the settings program or a damaged disk leaves it:
// loading every numeric and schedule key gives values the threads can use (rates, file length,
// picture size and motion area in their ranges), and the weekly schedule built from the
// loaded keys decides and shows every hour of every day without harm.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dvr/admin/reservation_store.h"
#include "dvr/admin/schedule_decision.h"
#include "dvr/core/settings_store.h"
#include "fuzz/scratch_file.h"

namespace {

void Check(bool holds) {
    if (!holds) {
        std::abort();
    }
}

void CheckChannel(const dvr::ChannelOptions& channel) {
    Check(channel.resolution == 1 || channel.resolution == 2);
    Check(channel.recordRate >= 1 && channel.recordRate <= dvr::kMaxRecordRate);
    Check(channel.displayRate >= 1 && channel.displayRate <= dvr::kMaxDisplayRate);
    Check(channel.displayIntervalMs > 0);
    Check(channel.detectorThreshold1 >= 1 && channel.detectorThreshold1 <= 255);
    Check(channel.detectorThreshold2 >= 1 && channel.detectorThreshold2 <= 16);
    if (channel.hasArea) {
        const dvr::MotionArea& area = channel.area;
        Check(0 <= area.left && area.left < area.right && area.right <= 320);
        Check(0 <= area.top && area.top < area.bottom && area.bottom <= 240);
        // The rectangle's rows and columns lie in the frame of the channel's size.
        const int scale = channel.resolution == 2 ? 2 : 1;
        const dvr::AreaRect& rect = channel.areaRect;
        Check(rect.left >= 0 && rect.right <= 320 * scale && rect.left < rect.right);
        Check(rect.bottomRow >= 0 && rect.topRow <= 240 * scale && rect.bottomRow < rect.topRow);
    }
}

// Every hour of every day, with nothing and with each function running.
void WalkSchedule(const dvr::ReservationWeek& week) {
    for (int weekday = 1; weekday <= dvr::kWeekdays; ++weekday) {
        dvr::ReservationCellText(week[weekday]);
        for (int hour = 0; hour <= dvr::kLastHour; ++hour) {
            for (const int running : {dvr::kNotReserved, int(dvr::kReservedMotion),
                                      int(dvr::kReservedMotionRecording)}) {
                const dvr::ScheduleDecision decision =
                    dvr::DecideSchedule(week, hour, weekday, running, true);
                // Only a function the schedule knows ever starts.
                Check(decision.action != dvr::ScheduleAction::Start ||
                      dvr::IsReservedFunction(decision.function));
            }
            dvr::ScheduledEndHour(week, hour, weekday);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    platform::ProfileFile file(WriteScratchFile(dvr::kSettingsFileName, bytes));
    dvr::SettingsStore store(file, ScratchFolder() + "/");
    dvr::LoadedSettings loaded;
    store.Load(loaded);
    dvr::OperatingOptions& options = loaded.options;
    Check(options.fileHours >= dvr::kMinFileHours && options.fileHours <= dvr::kMaxFileHours);
    Check(options.alarmSoundSeconds >= 0);
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        CheckChannel(options.channel[ch]);
        dvr::ReservationWeek week{};
        for (int day = 1; day <= dvr::kWeekdays; ++day) {
            week[day] = options.channel[ch].reservations[day];
        }
        WalkSchedule(week);
    }
    // The schedule as the reservation dialog reads it from the same loaded copy.
    dvr::ReservationStore reservations(file, options, [](int, const std::string&) {});
    reservations.AnyReserved();
    dvr::PerChannel<dvr::ReservationWeek> schedule{};
    for (int ch = 1; ch <= dvr::kChannels; ++ch) {
        for (int day = 1; day <= dvr::kWeekdays; ++day) {
            schedule[ch][day] = reservations.Entry(ch, day);
        }
    }
    dvr::ReservationChoice choice;
    choice.channels = {1, 2, 3, 4};
    choice.weekdays = {1, 2, 3, 4, 5, 6, 7};
    choice.start = size > 0 ? data[0] % 25 : 0;
    choice.end = size > 1 ? data[1] % 25 : 1;
    choice.function = dvr::kReservedRecording;
    dvr::ReservationStore::Overlaps(schedule, choice);
    return 0;
}
