// The main window's entry points into the video pipeline that the start-up calls.
#include "dvr/shell/main_dialog.h"

namespace dvr {

// No capture layer is wired in yet: no device is found, so no channel has a camera.
void CDvrMainDlg::ConnectCameras() {
    m_channels.deviceCount = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels.devicePresent[ch] = 0;
    }
}

// The recording threads join here with the recorder.
void CDvrMainDlg::StartRecordThread(int /*channel*/) {}

}  // namespace dvr
