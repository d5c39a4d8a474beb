#include "dvr/video/camera_control_names.h"

#include <algorithm>
#include <iterator>

#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {

struct KnownControl {
    uint32_t id;  // the V4L2 control id
    int text;     // its name in the string tables
};

// The controls of the user and camera classes that webcams commonly offer, the synthetic
// camera's brightness and contrast among them.
constexpr KnownControl kKnownControls[] = {
    {0x00980900, IDS_CAMERA_BRIGHTNESS},
    {0x00980901, IDS_CAMERA_CONTRAST},
    {0x00980902, IDS_CAMERA_SATURATION},
    {0x00980903, IDS_CAMERA_HUE},
    {0x0098090c, IDS_CAMERA_AUTO_WHITE_BALANCE},
    {0x0098090e, IDS_CAMERA_RED_BALANCE},
    {0x0098090f, IDS_CAMERA_BLUE_BALANCE},
    {0x00980910, IDS_CAMERA_GAMMA},
    {0x00980911, IDS_CAMERA_EXPOSURE},
    {0x00980912, IDS_CAMERA_AUTOGAIN},
    {0x00980913, IDS_CAMERA_GAIN},
    {0x00980914, IDS_CAMERA_HFLIP},
    {0x00980915, IDS_CAMERA_VFLIP},
    {0x00980918, IDS_CAMERA_POWER_LINE_FREQUENCY},
    {0x0098091a, IDS_CAMERA_WHITE_BALANCE_TEMPERATURE},
    {0x0098091b, IDS_CAMERA_SHARPNESS},
    {0x0098091c, IDS_CAMERA_BACKLIGHT_COMPENSATION},
    {0x009a0901, IDS_CAMERA_EXPOSURE_AUTO},
    {0x009a0902, IDS_CAMERA_EXPOSURE_ABSOLUTE},
    {0x009a090a, IDS_CAMERA_FOCUS_ABSOLUTE},
    {0x009a090c, IDS_CAMERA_FOCUS_AUTO},
    {0x009a090d, IDS_CAMERA_ZOOM_ABSOLUTE},
};

}  // namespace

std::string CameraControlName(const platform::CaptureControl& control) {
    const auto known = std::find_if(std::begin(kKnownControls), std::end(kKnownControls),
                                    [&](const KnownControl& k) { return k.id == control.id; });
    return known == std::end(kKnownControls) ? control.name : platform::Strings::Get(known->text);
}

}  // namespace dvr
