// The work done on every camera frame, on the channel's streaming thread, in this order:
// mark the frame as seen, write the first two snapshot files, hand a frame to a waiting web
// viewer, burn in the time stamp, measure the frame interval, keep one frame per record slot
// (1 / record rate) for recording or change the record file, keep the quiet time after an
// alarm, copy the frame for motion detection, tint the motion area, serve the phone, show it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "dvr/core/recorder_settings.h"
#include "dvr/video/frame_consumers.h"
#include "dvr/video/motion_detector.h"
#include "platform/clock.h"

namespace dvr {

struct FrameRoadState {
    ChannelState& channels;
    const PublishedSettings& settings;
    RemoteState& remote;
    ChannelSync& sync;
};

class FrameRoad {
public:
    static constexpr double kHoldOffSeconds = 29.0;
    // A gap longer than this is not filled with repeats: the file simply goes on. So one frame
    // stands for at most this many seconds' worth of slots.
    static constexpr double kMaxRepeatSeconds = 2.0;

    FrameRoad(FrameRoadState state, const CMotionDetector& tables, const platform::Clock& clock,
              std::string programFolder, FrameConsumers& consumers);

    // One frame of channel ch; a frame that is not the size the channel captures is dropped. An
    // exception in the work is caught and handed to FrameConsumers::FrameFailed.
    void OnFrame(int ch, double sampleTime, uint8_t* frame, long length);
    // The same for a frame in a buffer the road may keep: a frame taken for recording changes
    // hands by swapping buffers with the one the recording thread is done with, no copy.
    void OnFrame(int ch, double sampleTime, std::vector<uint8_t>& frame);

    // Writes "Imsi<ch>" (halved first for 640x480) and counts it.
    void SaveChannelThumbnail(const uint8_t* frame, int ch);

private:
    void OnFrame(int ch, double sampleTime, uint8_t* frame, long length,
                 std::vector<uint8_t>* owner);
    void WorkOnFrame(int ch, double sampleTime, uint8_t* frame, long length,
                     std::vector<uint8_t>* owner);
    void SaveChannelThumbnail(const uint8_t* frame, int ch, int resolution);
    void HandOffToWeb(int ch, const uint8_t* frame, int resolution);
    int RecordSlotsDue(int ch, double sampleTime);
    void HandOffToRecording(int ch, const uint8_t* frame, long length, double sampleTime,
                            const RecorderSettings& settings, std::vector<uint8_t>* owner);
    void KeepHoldOff(int ch, double now);
    void HandOffToMotion(int ch, const uint8_t* frame, int resolution);
    void ServePhone(int ch, const uint8_t* frame, int resolution);

    FrameRoadState state_;
    const CMotionDetector& tables_;
    const platform::Clock& clock_;
    std::string programFolder_;
    FrameConsumers& consumers_;
};

}  // namespace dvr
