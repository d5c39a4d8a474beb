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
// the callee may work on it in place until it returns, or swap it for a buffer of its own (so
// a frame changes hands without a copy): the source fills whatever buffer it then holds, sized
// again as needed. Runs on the source's streaming thread.
using FrameCallback = std::function<void(double sampleTime, std::vector<uint8_t>& bgr)>;

enum class CaptureStart {
    kStarted,
    kNotConnected,    // the device is gone or cannot be opened
    kModeNotOffered,  // no mode of exactly that size (only 320x240 and 640x480 are taken)
    kFailed,          // anything else: busy, out of buffers, a bad argument, already running
};

// A setting of a capture device (brightness, contrast, white balance, ...) as the device
// describes it; what the SETUP dialog is built from. Ids are V4L2 control ids; the synthetic
// camera uses the same ids for the settings it has.
enum class CaptureControlKind { kInteger, kBoolean, kMenu, kButton };

struct CaptureControlChoice {
    int value = 0;
    std::string name;
};

struct CaptureControl {
    uint32_t id = 0;
    std::string name;
    CaptureControlKind kind = CaptureControlKind::kInteger;
    int minimum = 0;
    int maximum = 0;
    int step = 1;
    int defaultValue = 0;
    int value = 0;
    std::vector<CaptureControlChoice> choices;  // kMenu: the values the device offers
    bool inactive = false;  // shown but not to be changed now (read-only, or set automatically)
};

inline constexpr uint32_t kControlBrightness = 0x00980900;  // V4L2_CID_BRIGHTNESS
inline constexpr uint32_t kControlContrast = 0x00980901;    // V4L2_CID_CONTRAST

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
    // The device's settings with their values now; empty when it has none or cannot say.
    virtual std::vector<CaptureControl> Controls() { return {}; }
    // Applies one setting at once, also while frames flow; false when the device refuses it.
    virtual bool SetControl(uint32_t id, int value) {
        (void)id;
        (void)value;
        return false;
    }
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
