// Where a channel's frame goes after the grabber has worked on it: recording, the motion tint,
// the phone and the live pane. The main window implements these; the frame road calls them on
// the channel's streaming thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/bitmap_types.h"

namespace dvr {

class FrameConsumers {
public:
    virtual ~FrameConsumers() = default;
    // The recording thread of the channel is not running although the channel records.
    virtual void StartRecordThread(int channel) = 0;
    // The current record file's time is up: change to a new file.
    virtual void RotateRecordFile(int channel) = 0;
    // Draws the motion area tinted into the frame.
    virtual void TintMotionArea(uint8_t* frame, int channel) = 0;
    // A phone asked for a picture: zoomed is the scaled frame described by header.
    virtual void SendMobileSnapshot(int channel, const uint8_t* zoomed,
                                    const platform::BITMAPINFOHEADER& header) = 0;
    // A phone asked for the last picture again.
    virtual void ResendMobileSnapshot(int channel) = 0;
    // The finished frame for the channel's pane.
    virtual void ShowLiveFrame(int channel, const uint8_t* frame, int width, int height) = 0;
    // The work on a frame of the channel failed with an exception: the channel is to be stopped
    // in order (from another thread: this is the channel's streaming thread).
    virtual void FrameFailed(int /*channel*/, const std::string& /*what*/) {}
};

}  // namespace dvr
