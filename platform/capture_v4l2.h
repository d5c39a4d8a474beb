// A video input device through Video4Linux2, standing in for a DirectShow capture filter with a
// sample grabber behind it: memory-mapped buffers, a streaming thread that polls with a timeout,
// YUYV (YuyvToBgr) or MJPEG (libavcodec, then libswscale) turned into 24-bit bottom-up BGR, and
// frames dropped by sample time down to the asked rate, which a camera may not offer itself.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/capture_source.h"
#include "platform/worker.h"

struct v4l2_queryctrl;

namespace platform {

// A frame size and pixel format a device advertises (V4L2 fourcc).
struct CaptureMode {
    uint32_t pixelFormat = 0;
    int width = 0;
    int height = 0;
    bool operator==(const CaptureMode&) const = default;
};

// The mode to ask for: exactly width x height, which must be 320x240 or 640x480; YUYV before
// MJPEG, as it costs no decoding and loses nothing. Other formats are not taken.
std::optional<CaptureMode> ChooseCaptureMode(const std::vector<CaptureMode>& advertised, int width,
                                             int height);

// The index of a /dev entry named videoN, so that video10 comes after video2.
std::optional<int> VideoNodeIndex(const std::string& name);

// Capture devices among the videoN entries of folder, in N order, named by their card name; at
// most kMaxCaptureDevices. Entries that are no capture device (metadata nodes, plain files) are
// left out.
std::vector<CaptureDeviceInfo> ListV4l2Devices(const std::string& folder);

// The setting a VIDIOC_QUERYCTRL answer describes, without its value or menu entries; nothing
// for a disabled control, a class heading or a type the SETUP dialog cannot show.
std::optional<CaptureControl> CaptureControlFromQuery(const v4l2_queryctrl& query);

// Passes frames so that no more than fps a second go through, judged by their sample times.
// A quarter-period allowance keeps camera jitter from dropping a frame that was on time.
class FrameRateLimiter {
public:
    explicit FrameRateLimiter(double fps);
    bool Accept(double sampleTime);

private:
    double period_;
    std::optional<double> next_;
};

// Turns one camera frame into width * height * 3 bytes of bottom-up BGR.
class FrameConverter {
public:
    // bytesPerLine: the row stride of a YUYV frame (0: width * 2).
    FrameConverter(uint32_t pixelFormat, int width, int height, int bytesPerLine = 0);
    ~FrameConverter();
    FrameConverter(const FrameConverter&) = delete;
    FrameConverter& operator=(const FrameConverter&) = delete;

    // False, with out left as it may be, when the frame does not fit the mode: too short, not a
    // picture the decoder reads, or of another size.
    bool Convert(const uint8_t* data, size_t length, uint8_t* out);
    size_t OutputLength() const { return static_cast<size_t>(width_) * height_ * 3; }

private:
    struct Codec;
    bool ConvertYuyv(const uint8_t* data, size_t length, uint8_t* out);
    bool ConvertMjpeg(const uint8_t* data, size_t length, uint8_t* out);

    uint32_t pixelFormat_;
    int width_;
    int height_;
    int bytesPerLine_;
    std::unique_ptr<Codec> codec_;
};

class V4l2CaptureSource : public CaptureSource {
public:
    explicit V4l2CaptureSource(CaptureDeviceInfo device);
    ~V4l2CaptureSource() override;
    V4l2CaptureSource(const V4l2CaptureSource&) = delete;
    V4l2CaptureSource& operator=(const V4l2CaptureSource&) = delete;

    CaptureStart Start(int width, int height, double fps, FrameCallback callback) override;
    void Stop() override;
    std::string Name() const override { return device_.name; }
    // False once stopped, and once the device went away under the streaming thread.
    bool Running() const override { return worker_.Running() && !ended_.load(); }
    std::vector<CaptureControl> Controls() override;
    bool SetControl(uint32_t id, int value) override;

private:
    struct MappedBuffer {
        void* start = nullptr;
        size_t length = 0;
    };
    CaptureStart Open(int width, int height, double fps);
    // The open device, or the device opened for the caller (closed by it) while none runs.
    int ControlHandle(bool* temporary) const;
    void Stream(Worker& worker);
    void Close();

    CaptureDeviceInfo device_;
    int fd_ = -1;
    std::vector<MappedBuffer> buffers_;
    std::unique_ptr<FrameConverter> converter_;
    std::optional<FrameRateLimiter> limiter_;
    std::vector<uint8_t> frame_;
    size_t frameBytes_ = 0;
    double streamStart_ = 0;  // CLOCK_MONOTONIC seconds at stream on
    FrameCallback callback_;
    std::atomic<bool> ended_{false};
    Worker worker_;
};

}  // namespace platform
