/*
 * Switches a channel between 320x240 and 640x480 while it runs. Arguments are checked first, and a
 * busy channel is refused. The new size and any capped rates go into options_ before
 * RestartCapture, because the host builds the capture from those live values. On a failed restart
 * the previous options come back. On success the changed keys are written, logged and passed to
 * the recorder, and writeFailed_ gathers the write failures of this one change.
 */
#include "dvr/admin/resolution_changer.h"

#include <algorithm>

#include "dvr/admin/admin_page_rules.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

ResolutionChanger::ResolutionChanger(ChannelState& channels, const ScreenMode& screen,
                                     OperatingOptions& options, platform::ProfileFile& settings,
                                     CAviRecorder& avi, ResolutionHost& host)
    : channels_(channels),
      screen_(screen),
      options_(options),
      settings_(settings),
      avi_(avi),
      host_(host) {}

// An automatic change ignores the enlarged view; a user's change is refused while the channel is
// shown enlarged.
bool ResolutionChanger::Busy(const ChannelState& channels, const ScreenMode& screen, int ch,
                             bool automatic) {
    return channels.recording[ch] || channels.motionOn[ch] || channels.motionDuringRecording[ch] ||
           (!automatic && screen.enlarged[ch]);
}

// Failures are only remembered here, so SettingsNotWritten is called at most once per change.
void ResolutionChanger::Write(const std::string& section, const std::string& key, int value) {
    if (!settings_.WriteString(section, key, std::to_string(value))) {
        writeFailed_ = true;
    }
}

ResolutionOutcome ResolutionChanger::Change(int ch, int resolution, bool automatic) {
    // Invalid arguments change nothing.
    if (ch < 1 || ch > kChannels || (resolution != 1 && resolution != 2)) {
        return ResolutionOutcome::Failed;
    }
    if (Busy(channels_, screen_, ch, automatic)) {
        return ResolutionOutcome::Refused;
    }
    ChannelOptions& channel = options_.channel[ch];
    // A full copy, so the channel can go back to exactly what ran.
    const ChannelOptions before = channel;

    // 640x480 runs at 15 frames a second at most: the capture starts at the capped rate.
    channel.resolution = resolution;
    // Display 25 and record 20 become 15 and 15, with a 66 ms interval; display 10 and record 7
    // stay as they are. Going back to resolution 1 does not raise rates again.
    if (resolution == 2) {
        channel.displayRate = std::min(channel.displayRate, kHighResolutionMaxRate);
        channel.recordRate = std::min(channel.recordRate, channel.displayRate);
        channel.displayIntervalMs = 1000 / channel.displayRate;
    }
    // Marking a frame as seen keeps the camera watch from taking the restart gap for a silent
    // camera; both marks are set again at the end.
    channels_.frameSeen[ch] = 1;  // the restart is no camera trouble
    channels_.frameSinceWatch[ch] = 1;
    if (!host_.RestartCapture(ch)) {
        // Back to the size that ran; should that not start either, the camera watch finds a
        // silent camera and handles it.
        const bool sizeOrRateChanged =
            channel.resolution != before.resolution || channel.displayRate != before.displayRate;
        channel = before;
        if (sizeOrRateChanged) {
            host_.RestartCapture(ch);
        }
        return ResolutionOutcome::Failed;
    }

    // Reset before the writes, so a failure from an earlier change is not carried over.
    writeFailed_ = false;
    const std::string section = "CH" + std::to_string(ch);
    Write(section, "RESOLUTION", resolution);
    // Rate keys are written and logged only when the cap actually changed them.
    if (channel.displayRate != before.displayRate) {
        Write(section, "PREVIEW_RATE", channel.displayRate);
        host_.LogSpeedEvent(ch, platform::Strings::Get(IDS_DISPLAY_RATE_CHANGE) + ":" +
                                    std::to_string(channel.displayRate));
    }
    if (channel.recordRate != before.recordRate) {
        Write(section, "FRAME_RATE", channel.recordRate);
        host_.LogSpeedEvent(ch, platform::Strings::Get(IDS_RECORD_RATE_CHANGE) + ":" +
                                    std::to_string(channel.recordRate));
    }
    if (writeFailed_) {
        host_.SettingsNotWritten(settings_.path());
    }

    const bool large = resolution == 2;
    // The detection area is scaled for the new size, with factor 2 for 640x480 and 1 otherwise.
    if (channel.hasArea) {
        channel.areaRect = ComputeAreaRect(channel.area, large ? 2 : 1);
    }
    // The recorder follows the new frame size and the record rate, which may have been capped.
    avi_.InitCompressOptions(large ? 640 : 320, large ? 480 : 240, ch);
    avi_.SetFrameRate(ch, channel.recordRate);
    host_.CaptureRestarted(ch);
    const std::string size =
        platform::Strings::Get(large ? IDS_RESOLUTION_HIGH : IDS_RESOLUTION_NORMAL);
    host_.LogSpeedEvent(
        ch, platform::Strings::Get(automatic ? IDS_AUTO_RESOLUTION_CHANGE : IDS_RESOLUTION_CHANGE) +
                ":" + size);
    channels_.frameSeen[ch] = 1;
    channels_.frameSinceWatch[ch] = 1;
    return ResolutionOutcome::Changed;
}

}  // namespace dvr
