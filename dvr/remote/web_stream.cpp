/*
 * Runs the worker thread that compresses a requested channel's small frame into one picture and
 * hands it to the sink given at construction. The caller names the channel in webFrameChannel and
 * signals webFrameEvent. Run then takes that channel's frame, compresses it, calls the sink,
 * clears the channel and sets webStreamReady back to 1. Start and Stop bracket the thread, and Run
 * also ends by itself once webViewers drops below 1.
 */
#include "dvr/remote/web_stream.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "dvr/video/frame_format.h"
#include "dvr/video/video_compressor.h"

namespace dvr {

namespace {
// How often a waiting stream looks whether it is still wanted.
constexpr auto kWakeCheck = std::chrono::milliseconds(200);
}  // namespace

platform::BITMAPINFOHEADER InitCompressedFrameHeader() {
    platform::BITMAPINFOHEADER header = platform::Bgr24Header(kSmallWidth, kSmallHeight);
    header.biSizeImage = uint32_t(kSmallFrameBytes / 4);
    return header;
}

WebStream::WebStream(RemoteState& remote, ChannelSync& sync, const CompressorCatalog& compressors,
                     FrameSink sink)
    : remote_(remote), sync_(sync), compressors_(compressors), sink_(std::move(sink)) {}

WebStream::~WebStream() {
    Stop();
}

void WebStream::Start() {
    if (alive_) {
        return;
    }
    worker_.Stop();  // joins one that ended by itself
    alive_ = true;
    remote_.webStreamReady = 1;
    worker_.Start([this](platform::Worker& worker) { Run(worker); });
}

void WebStream::Stop() {
    // Setting the event wakes a Run that is blocked in its wait, so it rechecks its loop condition
    // before the join.
    if (sync_.webFrameEvent) {
        sync_.webFrameEvent->Set();
    }
    worker_.Stop();
    remote_.webStreamReady = 0;
}

void WebStream::Run(platform::Worker& worker) {
    CVideoCompressor compressor(compressors_);
    compressor.Open(platform::MakeFourCC('M', 'P', '4', '3'), false);
    const platform::BITMAPINFOHEADER header = InitCompressedFrameHeader();
    std::vector<uint8_t> frame;
    remote_.webStreamReady = 1;
    while (worker.Running() && remote_.webViewers >= 1) {
        // The bounded wait lets the loop notice a stop, or the last viewer leaving, within 200 ms
        // even when no request comes.
        if (!sync_.webFrameEvent || !sync_.webFrameEvent->Wait(kWakeCheck)) {
            continue;
        }
        remote_.webStreamReady = 0;
        const int ch = remote_.webFrameChannel;
        bool have = false;
        if (ch >= 1 && ch <= kChannels) {
            WebFrameSlot& slot = remote_.webFrames[ch];
            std::lock_guard<std::mutex> lock(slot.lock);
            // Only a fresh frame of exactly the small size is taken, and clearing ready stops the
            // same frame from being sent twice.
            if (slot.ready && slot.frame.size() == kSmallFrameBytes) {
                frame = slot.frame;
                slot.ready = 0;
                have = true;
            }
        }
        CompressedImageHandle image;
        if (have) {
            image = compressor.CompressImage(&header, frame, false);
        }
        if (!image) {
            // Nothing to send: wait for the next request.
            remote_.webFrameChannel = 0;
            remote_.webStreamReady = 1;
            continue;
        }
        sink_(ch, std::string(reinterpret_cast<const char*>(image->Data()), image->DataSize()));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        remote_.webFrameChannel = 0;
        remote_.webStreamReady = 1;
    }
    remote_.webStreamReady = 0;
    alive_ = false;
}

}  // namespace dvr
