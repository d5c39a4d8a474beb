// The live capture of the four channels: finds the capture devices, gives each channel one,
// and runs a channel's capture with its frames going to one callback with the channel number.
// Building a channel's capture opens its device and checks the size; playing lets the frames
// through; stopping holds them back; releasing closes the device.
#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dvr/core/main_dialog_state.h"
#include "platform/capture_source.h"

namespace dvr {

constexpr const char* kMakersCameraName = "KELDO RZX-4 Camera";

enum GraphResult { S_OK = 0, E_FAIL = -1 };

class CCaptureGraph {
public:
    using ChannelCallback =
        std::function<void(int ch, double sampleTime, std::vector<uint8_t>& frame)>;
    using DeviceLister = std::function<std::vector<platform::CaptureDeviceInfo>()>;
    using SourceOpener =
        std::function<std::unique_ptr<platform::CaptureSource>(const platform::CaptureDeviceInfo&)>;

    explicit CCaptureGraph(DeviceLister lister = platform::CaptureDevices,
                           SourceOpener opener = platform::OpenCaptureSource);
    virtual ~CCaptureGraph();
    CCaptureGraph(const CCaptureGraph&) = delete;
    CCaptureGraph& operator=(const CCaptureGraph&) = delete;

    void SetChannelCallback(ChannelCallback callback) { callback_ = std::move(callback); }

    // Device discovery: the number of devices (at most four), then their channel order: the
    // maker's cameras first in the order found, every other device from the last slot down.
    int EnumVideoDevices();
    void OrderDevices(int count);
    std::string EnumeratedName(int slot) const;
    std::string OrderedName(int slot) const;

    // Opens the slot's device for channel ch at width (320 or 640) and fps; the frames are held
    // back until StillGraphPlay.
    int BuildCaptureGraph(bool showErrors, int ch, int slot, int width, int fps);
    bool StillGraphPlay(int ch);
    bool StillGraphStop(int ch);
    void StopChannelGraph(int ch, bool keepGrabber);
    bool SetFrameRate(int ch, double fps);
    bool HasGraph(int ch) const;
    // The settings of the channel's device (the SETUP dialog's controls); empty without a graph.
    std::vector<platform::CaptureControl> Controls(int ch);
    bool SetControl(int ch, uint32_t id, int value);
    int FrameWidth(int ch) const { return width_[ch]; }
    int FrameHeight(int ch) const { return height_[ch]; }
    double CaptureRate() const { return captureRate_; }

    static void ShowGraphError(const std::string& text);

private:
    platform::CaptureStart StartSource(int ch);

    DeviceLister lister_;
    SourceOpener opener_;
    ChannelCallback callback_;
    std::array<platform::CaptureDeviceInfo, kSlots> enumerated_{};
    std::array<platform::CaptureDeviceInfo, kSlots> ordered_{};
    int deviceCount_ = 0;
    std::array<std::unique_ptr<platform::CaptureSource>, kSlots> sources_{};
    std::array<std::atomic<bool>, kSlots> playing_{};
    std::array<int, kSlots> width_{};
    std::array<int, kSlots> height_{};
    std::array<double, kSlots> fps_{};
    double captureRate_ = 0;
};

}  // namespace dvr
