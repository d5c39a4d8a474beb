/*
 * Chooses where frames come from. When the environment asks for synthetic cameras, the list is
 * made of them with paths of the form synthetic:N; otherwise it comes from the V4L2 listing of
 * /dev. OpenCaptureSource turns an entry back into a source by its path, so the list and the
 * opener must agree on that format.
 */
#include "platform/capture_source.h"

#include <charconv>
#include <cstdlib>
#include <iostream>
#include <string_view>

#include "platform/capture_synthetic.h"
#include "platform/capture_v4l2.h"

namespace platform {

namespace {

constexpr char kCamerasVariable[] = "NORVI_SYNTHETIC_CAMERAS";
constexpr std::string_view kSyntheticPrefix = "synthetic:";
constexpr std::string_view kDeviceFolder = "/dev";

}  // namespace

bool IsCaptureSize(int width, int height) {
    return (width == 320 && height == 240) || (width == 640 && height == 480);
}

int SyntheticCameraCountFromEnvironment() {
    const char* text = std::getenv(kCamerasVariable);
    // Unset or empty means no synthetic cameras, and no message.
    if (!text || !*text) {
        return 0;
    }
    const std::string_view view(text);
    long value = 0;
    const auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    // from_chars takes no leading blank or plus sign and must use every character, so "2 ", "+2"
    // and "2x" are refused with a message.
    if (ptr != view.data() + view.size() ||
        (ec != std::errc() && ec != std::errc::result_out_of_range)) {
        std::cerr << kCamerasVariable << "=\"" << view
                  << "\" is not a number of cameras; ignored\n";
        return 0;
    }
    if (ec == std::errc::result_out_of_range) {
        // An overflow is still a number: a huge negative becomes -1 so the next test refuses it,
        // and a huge positive becomes 5 so the test after caps it at 4.
        value = view.front() == '-' ? -1 : kMaxCaptureDevices + 1;
    }
    if (value < 0) {
        std::cerr << kCamerasVariable << "=" << view << " is negative; ignored\n";
        return 0;
    }
    if (value > kMaxCaptureDevices) {
        std::cerr << kCamerasVariable << "=" << view << ": the recorder has " << kMaxCaptureDevices
                  << " channels; using " << kMaxCaptureDevices << '\n';
        return kMaxCaptureDevices;
    }
    return static_cast<int>(value);
}

std::vector<CaptureDeviceInfo> CaptureDevices() {
    const int synthetic = SyntheticCameraCountFromEnvironment();
    if (synthetic > 0) {
        std::vector<CaptureDeviceInfo> devices;
        // Numbered from 1, giving synthetic:1 to synthetic:N, which OpenCaptureSource parses back.
        for (int n = 1; n <= synthetic; ++n) {
            devices.push_back(
                {kSyntheticCameraName, std::string(kSyntheticPrefix) + std::to_string(n)});
        }
        return devices;
    }
    return ListV4l2Devices(std::string(kDeviceFolder));
}

std::unique_ptr<CaptureSource> OpenCaptureSource(const CaptureDeviceInfo& device) {
    const std::string_view path(device.path);
    if (path.starts_with(kSyntheticPrefix)) {
        const auto number = path.substr(kSyntheticPrefix.size());
        int channel = 0;
        const auto [ptr, ec] =
            std::from_chars(number.data(), number.data() + number.size(), channel);
        // The text after the prefix must be a number from 1 to 4 with nothing after it, so
        // synthetic:0 or synthetic: alone gives no source.
        if (ec != std::errc() || ptr != number.data() + number.size() || channel < 1 ||
            channel > kMaxCaptureDevices) {
            return nullptr;
        }
        return std::make_unique<SyntheticCaptureSource>(SyntheticConfigFromEnvironment(channel));
    }
    // Any absolute path is taken as a V4L2 device node.
    if (path.starts_with('/')) {
        return std::make_unique<V4l2CaptureSource>(device);
    }
    return nullptr;
}

}  // namespace platform
