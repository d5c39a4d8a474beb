// The SETUP command: the settings of the selected channel's camera.
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/video/ui/camera_settings_dlg.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

void CDvrMainDlg::OnCameraSetup() {
    if (Refused(Command::CameraSetup)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    LogEvent(kEventCamera, s, platform::Strings::Get(IDS_CAMERA_SETUP_LOG));
    ShowFilterProperties(s);
    ShowChannelButtons(s);
    LogEvent(kEventCamera, s, platform::Strings::Get(IDS_CAMERA_SETUP_EXIT));
}

void CDvrMainDlg::ShowFilterProperties(int ch) {
    if (!m_captureGraph.HasGraph(ch)) {
        return;
    }
    std::string title = "CH";
    title += std::to_string(ch);
    title += " : ";
    title += m_captureGraph.OrderedName(ch);
    title += " - ";
    title += platform::Strings::Get(IDS_MENU_CAMERA_SETUP);
    CCameraSettingsDlg dialog(
        QString::fromStdString(title), m_captureGraph.Controls(ch),
        [this, ch](uint32_t id, int value) { return m_captureGraph.SetControl(ch, id, value); },
        this);
    dialog.exec();
    // Closed by the recorder's end: SETUP must not log its end after the program's.
    platform::EndIfProgramEnded();
}

}  // namespace dvr
