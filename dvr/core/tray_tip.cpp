#include "dvr/core/tray_tip.h"

#include "dvr/core/string_ids.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

namespace {

int ChannelWord(const ChannelState& c, int ch) {
    if (c.motionDuringRecording[ch]) {
        return IDS_RECORDING_DETECTING;
    }
    if (c.motionOn[ch]) {
        return IDS_CAPTION_MOTION;
    }
    if (c.recording[ch]) {
        return IDS_CAPTION_RECORD;
    }
    if (c.cameraOn[ch]) {
        return IDS_CAPTION_ON;
    }
    // A camera that is merely off can be turned on; "error" is kept for a failed capture and
    // for a channel without a camera.
    if (!c.captureFailed[ch] && (c.devicePresent[ch] || c.frameSeen[ch])) {
        return IDS_CAPTION_OFF;
    }
    return IDS_ERROR;
}

}  // namespace

std::string TrayToolTip(const ChannelState& channels) {
    std::string tip = platform::Strings::Get(IDS_APP_NAME);
    for (int ch = 1; ch <= kChannels; ++ch) {
        tip += "\nCH";
        tip += std::to_string(ch);
        tip += " : ";
        tip += platform::Strings::Get(ChannelWord(channels, ch));
    }
    return platform::TruncateUtf8(tip, kTrayTipBytes);
}

}  // namespace dvr
