// Changes the capture size of a channel while its camera runs: 320x240 (resolution 1) or
// 640x480 (2). The channel's capture is stopped and started again at the new size; the
// recorder's options for the channel follow, and the setting is written.
//
// Used by the recording page (the user's choice) and by the camera watch, which restarts a
// 640x480 camera that went silent at its own size (automatic).
#pragma once

#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/avi_recorder.h"
#include "platform/profile_file.h"

namespace dvr {

// What the changer needs of the main window.
class ResolutionHost {
public:
    virtual ~ResolutionHost() = default;
    // Stops the channel's capture, builds it again at its live resolution and display rate and
    // lets the frames through; false when it cannot start.
    virtual bool RestartCapture(int ch) = 0;
    // The channel runs at its new size: its state picture, and the settings the threads read.
    virtual void CaptureRestarted(int ch) = 0;
    // One event of the channel (speed settings): the on-screen list and the day log.
    virtual void LogSpeedEvent(int ch, const std::string& text) = 0;
    // The settings file could not be written.
    virtual void SettingsNotWritten(const std::string& path) = 0;
};

enum class ResolutionOutcome {
    Changed,
    Refused,  // the channel records, detects motion or is shown enlarged: nothing changed
    Failed    // the capture did not start at the new size: the old size is back in force
};

class ResolutionChanger {
public:
    ResolutionChanger(ChannelState& channels, const ScreenMode& screen, OperatingOptions& options,
                      platform::ProfileFile& settings, CAviRecorder& avi, ResolutionHost& host);

    // automatic: the camera watch's restart, which stopped the channel's functions itself and
    // keeps the enlarged view.
    ResolutionOutcome Change(int ch, int resolution, bool automatic);

    // The refusal rule alone.
    static bool Busy(const ChannelState& channels, const ScreenMode& screen, int ch,
                     bool automatic);

private:
    void Write(const std::string& section, const std::string& key, int value);

    ChannelState& channels_;
    const ScreenMode& screen_;
    OperatingOptions& options_;
    platform::ProfileFile& settings_;
    CAviRecorder& avi_;
    ResolutionHost& host_;
    bool writeFailed_ = false;
};

}  // namespace dvr
