// The names the camera settings show: the common V4L2 controls in the user's language, any
// other control by its device's own name.
#include "dvr/video/camera_control_names.h"

#include <gtest/gtest.h>

#include "tests/support/test_support.h"

namespace {

using platform::Language;

platform::CaptureControl Control(uint32_t id, const char* deviceName) {
    platform::CaptureControl control;
    control.id = id;
    control.name = deviceName;
    return control;
}

TEST(CameraControlNames, CommonControlsFollowTheLanguageOthersKeepTheDevicesName) {
    struct Case {
        uint32_t id;
        const char* deviceName;
        Language language;
        const char* shown;
    };
    const Case cases[] = {
        {0x00980900, "Brightness", Language::Korean, "밝기"},
        {0x00980902, "Saturation", Language::Japanese, "彩度"},
        {0x0098091a, "White Balance Temperature", Language::Korean, "화이트 밸런스 색온도"},
        {0x009a090a, "Focus, Absolute", Language::Japanese, "フォーカス"},
        {0x0098091b, "Sharpness", Language::English, "Sharpness"},
        // A control of the device's own (a UVC extension unit): its name as the device gives it.
        {0x0a046d05, "LED1 Mode", Language::Korean, "LED1 Mode"},
    };
    testing_support::ScopedEnglishTexts texts;
    for (const Case& c : cases) {
        platform::Strings::SetLanguage(c.language);
        EXPECT_EQ(dvr::CameraControlName(Control(c.id, c.deviceName)), c.shown) << c.deviceName;
    }
}

}  // namespace
