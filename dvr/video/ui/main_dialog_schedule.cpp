// The weekly schedule on the main window: at its hours it stops what the user runs on a channel
// and starts the reserved function, and ends that function at the end hour.
#include <algorithm>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/video/combined_mode.h"
#include "platform/strings.h"

namespace dvr {

void CDvrMainDlg::OnDayChange(const std::vector<ScheduleCall>& calls) {
    if (calls.empty()) {
        return;
    }
    std::vector<ScheduleHour> hours;
    for (const ScheduleCall& call : calls) {
        hours.push_back({ScheduleNumber(call.hour), ScheduleNumber(call.weekday)});
    }
    // The cameras are those of the tick, the same for each of its evaluations.
    const std::vector<int>& cameras = calls.front().channels;
    for (int ch = 1; ch <= kChannels; ++ch) {
        const bool cameraOn = std::find(cameras.begin(), cameras.end(), ch) != cameras.end();
        // A reservation must end at its end hour even when the camera went off meanwhile, or
        // its next start would never come.
        if (cameraOn || m_schedule.running[ch] != kNotReserved) {
            RunSchedule(hours, ch);
        }
    }
}

void CDvrMainDlg::RunSchedule(std::span<const ScheduleHour> hours, int channel) {
    if (channel < 1 || channel > kChannels) {
        return;
    }
    const std::vector<ScheduleDecision> decisions =
        DecideScheduleRun(m_options.channel[channel].reservations, hours,
                          m_schedule.running[channel], m_channels.cameraOn[channel] != 0);
    for (const ScheduleDecision& decision : decisions) {
        // The schedule acts whether or not the system is locked, and leaves the lock as it was.
        const uint8_t wasLocked = m_lock.locked;
        m_lock.locked = 0;
        if (decision.action == ScheduleAction::Start) {
            StartScheduledFunction(channel, decision.function);
        } else {
            EndScheduledFunction(channel, decision.function);
        }
        m_lock.locked = wasLocked;
    }
}

void CDvrMainDlg::LogSchedule(int ch, int textId) {
    const std::string text = Blank(platform::Strings::Get(textId));
    AddEventLine(ChannelHeader(ch), text);
    WriteLog(kEventPredefine, ch, text);
}

void CDvrMainDlg::StopChannelFunctions(int ch) {
    if (m_channels.motionDuringRecording[ch]) {
        SetCombinedMode(m_channels, ch, false);
        BeginRecording(1, ch);
    } else if (m_channels.motionOn[ch]) {
        StopMotionDetection(ch);
    } else if (m_channels.recording[ch]) {
        BeginRecording(0, ch);
    }
}

void CDvrMainDlg::StartScheduledFunction(int ch, int function) {
    // The reservation overrides whatever the user started on the channel.
    StopChannelFunctions(ch);
    LogSchedule(ch, IDS_PREDEFINE_START);
    if (m_channels.motionOn[ch] || m_channels.recording[ch]) {
        return;  // what ran could not be stopped: nothing is started over it
    }
    switch (function) {
        case kReservedMotion:
            StartMotionDetection(ch);
            break;
        case kReservedRecording:
            BeginRecording(0, ch);
            break;
        case kReservedMotionRecording:
            BeginCombinedMode(ch);
            break;
        default:
            return;
    }
    const bool started = function == kReservedMotion ? m_channels.motionOn[ch] != 0
                         : function == kReservedRecording
                             ? m_channels.recording[ch] != 0
                             : m_channels.motionDuringRecording[ch] != 0;
    if (started) {
        m_schedule.running[ch] = function;
    }
    m_screen.selectedChannel = ch;
    ShowChannelButtons(ch);
    RefreshChannelView(ch);
}

void CDvrMainDlg::EndScheduledFunction(int ch, int function) {
    LogSchedule(ch, IDS_PREDEFINE_STOP);
    // Only the function the schedule started is stopped; what the user changed it to stays.
    const bool combined = m_channels.motionDuringRecording[ch] != 0;
    bool stop = false;
    switch (function) {
        case kReservedMotion:
            stop = m_channels.motionOn[ch] && !combined;
            break;
        case kReservedRecording:
            stop = !m_channels.motionOn[ch] && m_channels.recording[ch];
            break;
        case kReservedMotionRecording:
            stop = combined;
            break;
        default:
            break;
    }
    if (stop) {
        StopChannelFunctions(ch);
        m_screen.selectedChannel = ch;
        ShowChannelButtons(ch);
        RefreshChannelView(ch);
    }
    // Whatever happened meanwhile, the reservation is over: the next start hour starts it again.
    m_schedule.running[ch] = kNotReserved;
}

}  // namespace dvr
