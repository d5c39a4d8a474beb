// The main window's side of the administration sheet and of the capture size changes.
#include "dvr/admin/ui/admin_sheet.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/video/motion_processing.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

namespace {

constexpr int kStateLive = 1;

// Lets ResolutionChanger act on the main window: restarting capture, marking the channel live,
// logging and reporting a settings file that cannot be written.
class MainResolutionHost : public ResolutionHost {
public:
    explicit MainResolutionHost(CDvrMainDlg& main) : main_(main) {}

    bool RestartCapture(int ch) override {
        // Both graphs are stopped before the capture starts again. When StartCapture fails, the
        // still graph is not played again and false is returned.
        main_.m_captureGraph.StillGraphStop(ch);
        main_.m_captureGraph.StopChannelGraph(ch, false);
        if (!main_.StartCapture(false, ch)) {
            return false;
        }
        return main_.m_captureGraph.StillGraphPlay(ch);
    }
    void CaptureRestarted(int ch) override {
        main_.SetChannelStateIcon(ch, kStateLive);
        main_.PublishSettings();
    }
    void LogSpeedEvent(int ch, const std::string& text) override {
        // The speed event goes both into the visible event list and into the day log.
        main_.AddEventLine(ChannelEventHeader(main_.Environment().clock->LocalNow(), ch),
                           Blank(text));
        main_.WriteLog(kEventSpeed, ch, text);
    }
    void SettingsNotWritten(const std::string& path) override {
        platform::ShowMessageBox(
            &main_, platform::Strings::Get(IDS_SETTINGS_NOT_WRITTEN) + "\n" + path,
            platform::Strings::Get(IDS_ERROR_APPEARANCE), platform::MB_OK, platform::MB_ICONERROR);
    }

private:
    CDvrMainDlg& main_;
};

}  // namespace

void CDvrMainDlg::OnAdmin() {
    // When Refused turns the command down, no sheet is built and the edit copies stay untouched.
    if (Refused(Command::Admin)) {
        return;
    }
    CMyPropertySheet sheet(*this, this);
    // exec() blocks until the sheet closes; its done() override applies the frame rates before
    // exec() returns, and the sheet is destroyed at the end of this scope.
    sheet.exec();
}

ResolutionOutcome CDvrMainDlg::ChangeResolution(int ch, int resolution, bool automatic) {
    // The settings file and the host exist only for this one change.
    platform::ProfileFile settings(m_paths.settingsPath);
    MainResolutionHost host(*this);
    ResolutionChanger changer(m_channels, m_screen, m_options, settings, m_avi, host);
    return changer.Change(ch, resolution, automatic);
}

void CDvrMainDlg::ResetWebViewerMinutes() {
    m_clockState.webMinutes = 0;
}

}  // namespace dvr
