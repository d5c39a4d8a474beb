// The names the camera settings show: the common controls in the user's language, any other
// control by the name its device gives.
#pragma once

#include <string>

#include "platform/capture_source.h"

namespace dvr {

std::string CameraControlName(const platform::CaptureControl& control);

}  // namespace dvr
