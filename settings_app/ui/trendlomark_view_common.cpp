// The controls of the common page, and OK and Cancel.
#include <QAbstractButton>
#include <QComboBox>

#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "settings_app/common_page_lists.h"
#include "settings_app/control_ids.h"
#include "settings_app/reload_request.h"
#include "settings_app/sms_numbers.h"
#include "settings_app/string_ids.h"
#include "settings_app/timer_ids.h"
#include "settings_app/ui/alarm_file_dlg.h"
#include "settings_app/ui/sms_setting_dlg.h"
#include "settings_app/ui/trendlomark_view.h"

namespace trendlomark {

namespace {
// Shows an OK-only box; the caption is looked up by string id, while the text comes ready-made.
void Inform(QWidget* owner, const std::string& text, int captionId, int icon) {
    platform::ShowMessageBox(owner, text, platform::Strings::Get(captionId), platform::MB_OK, icon);
}
}  // namespace

// Gives the same three-way answer as AskForSmsSetup but without the question. It ends the program
// and returns false when the registry cannot be used.
bool CTrendlomarkView::IsSmsConfigured() {
    const auto configured = trendlomark::IsSmsConfigured(m_env.registry);
    if (!configured) {
        m_env.endProgram(0);
        return false;
    }
    return *configured;
}

// The dialog runs only when OnInitDialog succeeds. The SMS label is refreshed either way.
void CTrendlomarkView::RunSmsSettingDialog() {
    CSmsSettingDlg dialog(m_env, m_editor, this);
    if (dialog.OnInitDialog()) {
        dialog.exec();
    }
    UpdateSmsLabel();
}

// Builds the full path from the program folder, so programFolder must end in a separator. For
// example, the item "bell.wav" becomes programFolder + "sound/bell.wav".
void CTrendlomarkView::OnAlarmFileSelected(int index) {
    const QString name = Combo(IDC_ALARM_FILE)->itemText(index);
    m_alarmPath = m_env.programFolder + "sound/" + name.toStdString();
    m_editor.SetAlarmSoundPath(m_alarmPath);
}

// The result of OnInitDialog is not checked; only an accepted dialog goes on. The combo box then
// shows just the file name, while m_alarmPath and the settings keep the full path.
void CTrendlomarkView::OnLoadAlarm() {
    CAlarmFileDlg dialog(m_env, m_editor, this);
    dialog.OnInitDialog();
    if (dialog.exec() != QDialog::Accepted) {
        return;
    }
    const std::string path = dialog.ChosenPath();
    if (path.empty()) {
        Inform(this, platform::Strings::Get(IDS_SETUP_ALARM), IDS_SETUP, platform::MB_ICONERROR);
        return;
    }
    m_alarmPath = path;
    Combo(IDC_ALARM_FILE)->setEditText(QString::fromStdString(FileNameOf(path)));
    m_editor.SetAlarmSoundPath(path);
}

// The caption is a parameter, so OK can leave the button with a different text than Listen does.
// The timer is killed so that OnTimer does not stop the sound a second time.
void CTrendlomarkView::StopPreListen(int captionId) {
    m_env.sound->Stop();
    m_preListening = false;
    Button(IDC_LISTEN)->setText(QString::fromStdString(platform::Strings::Get(captionId)));
    m_timers->Kill(IDT_PRE_LISTEN);
}

// The button toggles between playing and stopping. The check before playing looks at the combo box
// text, not at m_alarmPath. Play is bounded by the pre-listen timer, which ends it through OnTimer
// after kPreListenMs.
void CTrendlomarkView::OnListen() {
    if (m_preListening) {
        StopPreListen(IDS_LISTEN);
        return;
    }
    if (Combo(IDC_ALARM_FILE)->currentText().isEmpty()) {
        Inform(this, platform::Strings::Get(IDS_SELECT_ALARM_FILE), IDS_CAMERA,
               platform::MB_ICONNONE);
        return;
    }
    m_env.sound->Play(m_alarmPath, true);
    m_preListening = true;
    Button(IDC_LISTEN)->setText(QString::fromStdString(platform::Strings::Get(IDS_STOP)));
    m_timers->Set(IDT_PRE_LISTEN, kPreListenMs);
}

// Only the pre-listen timer is handled; other ids are ignored.
void CTrendlomarkView::OnTimer(int id) {
    if (id == IDT_PRE_LISTEN) {
        StopPreListen(IDS_LISTEN);
    }
}

// The entry index is stored first, then the confirmation text built from that same index is shown.
void CTrendlomarkView::OnRepeat(int index) {
    m_editor.SetRepeatEntry(index);
    Inform(this, RepeatConfirmation(index), IDS_ALARM_TIME, platform::MB_ICONINFORMATION);
}

void CTrendlomarkView::OnInterval(int index) {
    m_editor.SetIntervalEntry(index);
    Inform(this, IntervalConfirmation(index), IDS_SMS_VMS_SETTING, platform::MB_ICONINFORMATION);
}

// An index of 0 or below means no delay, which also covers the -1 a cleared combo box reports. It
// stores 0 and unchecks and disables the alert-included switch, which only applies when a delay is
// set.
void CTrendlomarkView::OnAlertDelay(int index) {
    if (index <= 0) {
        m_editor.SetAlertDelayEntry(0);
        SetChecked(IDC_ALERT_INCLUDED, false);
        Enable(IDC_ALERT_INCLUDED, false);
        return;
    }
    Enable(IDC_ALERT_INCLUDED, true);
    // For a real delay the warning is shown before the entry is stored.
    Inform(this, AlertDelayWarning(index), IDS_ALERT_DELAY, platform::MB_ICONEXCLAMATION);
    m_editor.SetAlertDelayEntry(index);
}

// The warning is shown only when the switch is turned on; the new state is written either way.
void CTrendlomarkView::OnAlertIncluded() {
    const bool on = Checked(IDC_ALERT_INCLUDED);
    if (on) {
        Inform(this, platform::Strings::Get(IDS_ALERT_INCLUDED_WARNING), IDS_ALERT_DELAY,
               platform::MB_ICONEXCLAMATION);
    }
    m_editor.SetAlertIncluded(on);
}

// One switch sets the alarm for every channel at once.
void CTrendlomarkView::OnAllAlarmOn() {
    m_editor.SetAllAlarms(Checked(IDC_ALL_ALARM_ON));
}

// The setter receives the new state and the other switch's current state. A true result is taken
// as the other having been turned off, so its box is unchecked and the user is told.
void CTrendlomarkView::OnAllMessageSwitch(int id, int otherId,
                                          bool (SettingsEditor::*set)(bool, bool)) {
    const bool on = Checked(id);
    if (AskForSmsSetup()) {
        SetChecked(id, !on);
        return;
    }
    if ((m_editor.*set)(on, Checked(otherId))) {
        SetChecked(otherId, false);
        Inform(this, platform::Strings::Get(IDS_SMS_OR_VMS), IDS_SMS_OR_VMS_CAPTION,
               platform::MB_ICONINFORMATION);
    }
}

void CTrendlomarkView::OnAllSmsOn() {
    OnAllMessageSwitch(IDC_ALL_SMS_ON, IDC_ALL_VMS_ON, &SettingsEditor::SetAllSms);
}

void CTrendlomarkView::OnAllVmsOn() {
    OnAllMessageSwitch(IDC_ALL_VMS_ON, IDC_ALL_SMS_ON, &SettingsEditor::SetAllVms);
}

void CTrendlomarkView::OnSmsSetting() {
    RunSmsSettingDialog();
}

// Every change is already in the settings file, so OK only asks the recorder to reload, stops any
// pre-listening and ends.
void CTrendlomarkView::OnOK() {
    // When no recorder runs there is nobody to tell; the program still ends.
    RequestRecorderReload();
    if (m_preListening) {
        StopPreListen(IDS_PRE_LISTEN);
    }
    m_env.endProgram(0);
}

// RestoreStart brings back the settings as they were at start-up, undoing each change already
// written, before the program ends.
void CTrendlomarkView::OnCancel() {
    m_editor.Writer().RestoreStart();
    m_env.endProgram(0);
}

}  // namespace trendlomark
