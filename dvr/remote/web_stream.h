// The web stream thread: it waits for the frame a channel's grabber leaves in its web slot,
// compresses it as one MPEG-4 V3 key frame and sends a frame record with the picture bytes as
// one unit through the served viewer's send queue. It runs while a viewer is signed in.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "dvr/core/main_dialog_state.h"
#include "dvr/video/compressor_catalog.h"
#include "platform/bitmap_types.h"
#include "platform/worker.h"

namespace dvr {

// The information header the web frames are compressed with: 320x240, 24 bits, and an image
// size of a quarter frame, as the viewer has always been given.
platform::BITMAPINFOHEADER InitCompressedFrameHeader();

class WebStream {
public:
    // Called on the stream thread with a finished frame: (channel, compressed bytes). Returns
    // false when the frame could not be queued (no viewer, or too much still unsent).
    using FrameSink = std::function<bool(int channel, const std::string& picture)>;

    WebStream(RemoteState& remote, ChannelSync& sync, const CompressorCatalog& compressors,
              FrameSink sink);
    ~WebStream();
    WebStream(const WebStream&) = delete;
    WebStream& operator=(const WebStream&) = delete;

    // Starts the thread unless it runs.
    void Start();
    // Wakes the thread and waits for it to end.
    void Stop();
    bool Running() const { return alive_.load(); }

private:
    void Run(platform::Worker& worker);

    RemoteState& remote_;
    ChannelSync& sync_;
    const CompressorCatalog& compressors_;
    FrameSink sink_;
    platform::Worker worker_;
    std::atomic<bool> alive_{false};
};

}  // namespace dvr
