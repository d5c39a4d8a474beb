// The main window's alarm: the sound and its pictures, the alarm stop and restart controls,
// the alarm timers, and the main window's side of the alarm's and the alerts' host.
#include <QAbstractButton>

#include "dvr/core/control_ids.h"
#include "dvr/core/settings_store.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/remote/service_sign_in.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/skin_button.h"
#include "platform/message_box.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

// Builds the alarm control and the alert dispatcher over the window's shared alarm, option and
// channel state, then connects the alarm controls. The alarm control must exist before any click
// reaches it.
void CDvrMainDlg::BuildAlarms() {
    m_alarmControl = std::make_unique<AlarmControl>(
        AlarmControlState{m_alarm, m_options, m_channels}, *this, *m_env.soundPlayer, *m_env.clock,
        GetModulePath(kSettingsFileName));
    m_alerts = std::make_unique<AlertDispatcher>(
        AlertState{m_options, m_channels, m_remote, m_alarm, m_alertReady}, *this, m_smsSender,
        m_alertWorker, *m_env.clock, GetModulePath(kServiceSignInFile), platform::PostToUi);
    // A skin picture is connected through its own clicked signal, any other button through
    // QAbstractButton's; an id that is neither stays unconnected. The handler is a member pointer,
    // called on this window.
    auto onClick = [this](int id, void (CDvrMainDlg::*handler)()) {
        if (auto* picture = qobject_cast<CSkinButton*>(Control(id))) {
            connect(picture, &CSkinButton::clicked, this, [this, handler] { (this->*handler)(); });
        } else if (QAbstractButton* button = Button(id)) {
            connect(button, &QAbstractButton::clicked, this,
                    [this, handler] { (this->*handler)(); });
        }
    };
    onClick(IDC_ALARM_STOP, &CDvrMainDlg::OnAlarmStop);
    onClick(IDC_ALARM_RESTART, &CDvrMainDlg::OnAlarmDelay);
    onClick(IDC_ALARM_PICTURE, &CDvrMainDlg::OnAlarmIcon1Clicked);
    onClick(IDC_STRIP_ALARM_PICTURE, &CDvrMainDlg::OnAlarmIcon2Clicked);
    // Armed last, once every control that can stop or restart it is connected.
    m_alarmControl->Arm();
}

void CDvrMainDlg::StartAlarmSound(int ch) {
    m_alarmControl->StartAlarmSound(ch);
}

// Silencing the siren is no command the lock guards: a locked recorder is silenced too.
void CDvrMainDlg::OnAlarmIcon1Clicked() {
    m_alarmControl->OnAlarmPictureClicked(IDC_ALARM_PICTURE);
}

void CDvrMainDlg::OnAlarmIcon2Clicked() {
    m_alarmControl->OnAlarmPictureClicked(IDC_STRIP_ALARM_PICTURE);
}

// While locked, only a message is shown and the alarm keeps sounding; the picture clicks above are
// not guarded this way.
void CDvrMainDlg::OnAlarmStop() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    m_alarmControl->OnAlarmStop();
}

void CDvrMainDlg::OnAlarmDelay() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    m_alarmControl->OnAlarmRestart();
}

// Stops the sound only if it is sounding, so a stop from the tray with no alarm running does
// nothing.
void CDvrMainDlg::OnTrayAlertStop() {
    if (m_lock.locked) {
        ShowLockedMessage();
        return;
    }
    if (m_alarmControl->Sounding()) {
        m_alarmControl->StopAlarmSound();
    }
}

// Only the three alarm timer ids are handled; any other id passed here is ignored.
void CDvrMainDlg::OnAlarmTimer(int id) {
    switch (id) {
        case IDT_ALARM_SOUND:
            m_alarmControl->OnAlarmSoundTimer();
            break;
        case IDT_ALARM_DELAY:
            m_alarmControl->OnAlarmDelayTimer();
            break;
        case IDT_ALARM_CONTROLS:
            m_alarmControl->OnAlarmControlsTimer();
            break;
        default:
            break;
    }
}

// An id with no control does nothing; a hidden picture is reset so it cannot reappear pressed.
void CDvrMainDlg::ShowControl(int id, bool shown) {
    if (QWidget* control = Control(id)) {
        control->setVisible(shown);
        if (auto* picture = qobject_cast<CSkinButton*>(control); picture && !shown) {
            picture->SetNormal();  // a picture left pressed by the blinking comes back plain
        }
    }
}

void CDvrMainDlg::SetTimer(int id, int periodMs) {
    m_timers->Set(id, periodMs);
}

// The same event goes to both places: the log gets logText, the on-screen list gets header and
// listText, which may differ.
void CDvrMainDlg::LogEvent(int kind, int ch, const std::string& logText, const std::string& header,
                           const std::string& listText) {
    WriteLog(kind, ch, logText);
    AddEventLine(header, listText);
}

int CDvrMainDlg::ShowMessage(const std::string& text, const std::string& caption, int buttons,
                             int icon) {
    return platform::ShowMessageBox(this, text, caption, buttons, icon);
}

bool CDvrMainDlg::ConfirmUser() {
    return ConfirmUser(3, true);
}

// What the Alarm button does: it starts the settings program.
void CDvrMainDlg::StartSettingsProgram() {
    // Clicking the setup button runs whatever its own click handler does; without that button
    // nothing happens.
    if (QAbstractButton* alarmSetup = Button(IDC_ALARM_SETUP)) {
        alarmSetup->click();
    }
}

// Any nonzero dockedStrip value counts as docked.
bool CDvrMainDlg::InDockedStrip() const {
    return m_screen.dockedStrip != 0;
}

}  // namespace dvr
