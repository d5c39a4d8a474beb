// The settings program Trendlomark: the Alarm button starts it (or brings it forward), and the
// shut-down ends it. Only the process this window started is ever ended.
#include "dvr/core/program_names.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/child_process.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/window_directory.h"

namespace dvr {

namespace {
// A settings program that runs but does not answer within this time is left as it is.
constexpr int kBringForwardMs = 1000;
}  // namespace

void CDvrMainDlg::OnAlarmSetup() {
    if (Refused(Command::AlarmSetup)) {
        return;
    }
    // Fresh pictures for the settings program to draw on.
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels.cameraOn[ch]) {
            m_channels.snapshotCount[ch] = 0;
        }
    }
    if (m_settingsProgram && m_settingsProgram->Running()) {
        platform::WindowDirectory::ActivateExisting(kSettingsProgramCaption, kBringForwardMs);
        return;
    }
    auto program = std::make_unique<platform::ChildProcess>();
    if (!program->Start(GetModulePath(kSettingsProgramFile))) {
        m_settingsProgram.reset();
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_ALARM_SETUP_FAILED),
                                 platform::Strings::Get(IDS_ALARM_SETUP_FAILED_CAPTION),
                                 platform::MB_OK, platform::MB_ICONERROR);
        return;
    }
    m_settingsProgram = std::move(program);
}

void CDvrMainDlg::EndSettingsProgram() {
    if (m_settingsProgram) {
        m_settingsProgram->Terminate();
        m_settingsProgram.reset();
    }
}

}  // namespace dvr
