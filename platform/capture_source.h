// Stands in for the DirectShow capture graph with its sample grabber: a video input device is a
// CaptureSource, building and running a channel's graph is Start, the grabber's BufferCB is the
// FrameCallback (same arguments, on a streaming thread), and the system device enumerator is
// CaptureDevices. Every frame is 24-bit bottom-up BGR, as the grabber's RGB24 media type gave.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// sampleTime: seconds since the source started. bgr: width * height * 3 bytes, rows bottom-up;
// the callee may work on it in place until it returns. Runs on the source's streaming thread.
using FrameCallback = std::function<void(double sampleTime, uint8_t* bgr, long length)>;

enum class CaptureStart {
    kStarted,
    kNotConnected,    // the device is gone or cannot be opened
    kModeNotOffered,  // no mode of exactly that size (only 320x240 and 640x480 are taken)
    kFailed,          // anything else: busy, out of buffers, a bad argument, already running
};

class CaptureSource {
public:
    virtual ~CaptureSource() = default;
    // Starts delivering frames of width x height at no more than fps frames a second.
    virtual CaptureStart Start(int width, int height, double fps, FrameCallback callback) = 0;
    // Stops and joins the streaming thread; no callback runs after it returns. Harmless when
    // stopped. Not to be called from the callback itself.
    virtual void Stop() = 0;
    virtual std::string Name() const = 0;
    virtual bool Running() const = 0;
};

struct CaptureDeviceInfo {
    std::string name;  // what the device calls itself (V4L2: the card name)
    std::string path;  // /dev/videoN, or "synthetic:N" for synthetic camera N
};

// The system holds four channels, so further devices are left out.
constexpr int kMaxCaptureDevices = 4;

// The only capture sizes the recorder takes.
bool IsCaptureSize(int width, int height);

// The synthetic cameras that NORVI_SYNTHETIC_CAMERAS asks for: 0 when unset, empty or not a
// whole number (the latter said on stderr); a number above four gives four.
int SyntheticCameraCountFromEnvironment();

// Synthetic cameras when the environment asks for them, else the V4L2 capture devices in
// /dev/video order; at most kMaxCaptureDevices either way.
std::vector<CaptureDeviceInfo> CaptureDevices();

// A source for a listed device; nothing for a path that names neither kind.
std::unique_ptr<CaptureSource> OpenCaptureSource(const CaptureDeviceInfo& device);

}  // namespace platform
