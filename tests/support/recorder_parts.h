// What the tests of the recorder's threads share: the day log and the frame consumers as the
// main window provides them, and four channels set up as a recording start finds them.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/avi_recorder.h"
#include "dvr/video/frame_consumers.h"
#include "dvr/video/recording_control.h"

namespace testing_support {

// The day log as lines "kind:channel:text"; throws once on a line that starts with throwOn.
struct RecordedEvents : dvr::RecordingEvents {
    std::mutex mutex;
    std::vector<std::string> lines;
    std::string throwOn;
    void RecordingEvent(int kind, int channel, const std::string& logText, const std::string&,
                        const std::string&) override;
    bool Has(const std::string& start);
};

// Recording starts and file changes go to the recording control; everything else is dropped.
struct RecorderConsumers : dvr::FrameConsumers {
    dvr::RecordingControl* recording = nullptr;
    void StartRecordThread(int ch) override { recording->StartRecordThread(ch); }
    void RotateRecordFile(int ch) override { recording->RequestRotation(ch); }
    void TintMotionArea(uint8_t*, int) override {}
    void SendMobileSnapshot(int, const uint8_t*, const platform::BITMAPINFOHEADER&) override {}
    void ResendMobileSnapshot(int) override {}
    void ShowLiveFrame(int, const uint8_t*, int, int) override {}
};

// Channels 1-4 named "CH1".."CH4", camera on at 320x240, snapshots done, 5 frames a second and
// no time stamp, recording under <root>/Media_Data; the recorder's headers and events ready.
void PrepareFourChannels(dvr::ChannelState& channels, dvr::ChannelSync& sync,
                         dvr::OperatingOptions& options, dvr::StoragePaths& paths,
                         dvr::CAviRecorder& avi, const std::string& root);

}  // namespace testing_support
