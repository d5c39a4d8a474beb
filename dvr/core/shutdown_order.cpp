/*
 * Turns what the close read beforehand into an ordered series of calls on the window's
 * ShutdownSteps, and picks the single log line each active channel ends with. RunShutdown logs
 * channel ends first, while the activity flags still hold. It then kills the timers in two groups,
 * shuts the channels down and stops the workers, and only after that frees, closes and ends
 * everything else. The power-off variant adds one final step.
 */
#include "dvr/core/shutdown_order.h"

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {}  // namespace

std::optional<ChannelEndLine> ChannelEndLineFor(const ChannelActivity& activity) {
    if (!activity.cameraOn) {
        return std::nullopt;
    }
    // The checks run from the highest state down, so a channel that is both recording and
    // detecting gets one combined stop line, never two.
    if (activity.motionDuringRecording) {
        return ChannelEndLine{kEventRecord, platform::Strings::Get(IDS_MR_STOP)};
    }
    if (activity.motion) {
        return ChannelEndLine{kEventMotion, platform::Strings::Get(IDS_MOTION_OFF)};
    }
    if (activity.recording) {
        return ChannelEndLine{kEventRecord, platform::Strings::Get(IDS_RECORD_STOP)};
    }
    return std::nullopt;
}

void RunShutdown(ShutdownSteps& steps, const ShutdownFacts& facts) {
    steps.ClearAlarmSuspensions();
    if (facts.mobileClientConnected) {
        steps.ReplyMobileExit(kMobileExitReply);
    }
    // Channels are numbered 1 to kChannels, and the same numbers are passed to each step.
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (const auto line = ChannelEndLineFor(facts.channels[ch])) {
            steps.LogChannelEnd(ch, line->kind, line->text);
        }
    }
    for (const int id : kCloseTimerOrder) {
        steps.KillTimer(id);
    }
    for (const int id : kCloseLateTimers) {
        steps.KillTimer(id);
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        steps.ShutDownChannel(ch);
    }
    steps.StopWorkers();
    steps.LogProgramExit(Blank(platform::Strings::Get(IDS_PROGRAM_EXIT)));
    steps.FreeBuffers();
    steps.EndSettingsProgram();
    steps.RemoveTrayIcon();
    steps.DeleteRuntimeMenu();
    steps.CloseEvents();
    steps.EndHelpViewer();
    steps.EndDialog();
}

void RunShutdownAndPowerOff(ShutdownSteps& steps, const ShutdownFacts& facts) {
    RunShutdown(steps, facts);
    steps.PowerOff();
}

}  // namespace dvr
