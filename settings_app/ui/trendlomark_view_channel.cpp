// The controls of a channel's page: the motion area and the channel's switches.
#include <QAbstractButton>
#include <QCheckBox>

#include "platform/message_box.h"
#include "platform/strings.h"
#include "settings_app/control_ids.h"
#include "settings_app/sms_numbers.h"
#include "settings_app/string_ids.h"
#include "settings_app/ui/trendlomark_doc.h"
#include "settings_app/ui/trendlomark_view.h"

namespace trendlomark {

// Works only on a channel page (tabs 1 to 4) and only after the user answers yes. A refused save
// shows the larger-area message and puts the default rectangle back, so the user starts again from
// the rectangle that OnSpecifyArea also gives.
void CTrendlomarkView::OnSaveArea() {
    if (!OnChannelPage()) {
        return;
    }
    if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_SAVE_AREA_QUESTION),
                                 platform::Strings::Get(IDS_MOTION_DETECTION), platform::MB_YESNO,
                                 platform::MB_ICONINFORMATION) != platform::IDYES) {
        return;
    }
    // Save is disabled before the write. A successful save leaves it disabled until OnSpecifyArea
    // or the failure path below turns it back on.
    Enable(IDC_SAVE_AREA, false);
    const int channel = m_currentChannel;
    // A false result from SaveArea is taken as the area being refused, which is why the message
    // below asks for a larger one.
    if (m_editor.SaveArea(channel, m_area)) {
        // The picture is reloaded from what was stored, so it shows the saved area rather than the
        // tracker.
        LoadAndDrawSnapshot(channel);
        Enable(IDC_SHOW_AREA, true);
        return;
    }
    platform::ShowMessageBox(this, platform::Strings::Get(IDS_LARGER_AREA),
                             platform::Strings::Get(IDS_AREA_SETTING), platform::MB_OK,
                             platform::MB_ICONINFORMATION);
    // Resetting the tracker and then copying it into m_area keeps the form's area in step with the
    // rectangle on screen.
    m_doc.Tracker().SetRect(kDefaultTrackerRect);
    TakeTrackerArea();
    Enable(IDC_SAVE_AREA, true);
    update();
}

// Clears the stored area and the form's copy together. The picture is then reloaded without a
// mark.
void CTrendlomarkView::OnResetArea() {
    if (!OnChannelPage()) {
        return;
    }
    m_editor.ResetArea(m_currentChannel);
    m_area = {};
    SetChecked(IDC_SHOW_AREA, false);
    Enable(IDC_SHOW_AREA, false);  // nothing stored to show
    LoadAndDrawSnapshot(m_currentChannel);
}

// Has no channel-page check of its own. It places the default tracker, takes its area as the
// form's area and enables Save.
void CTrendlomarkView::OnSpecifyArea() {
    m_doc.Tracker().SetRect(kDefaultTrackerRect);
    TakeTrackerArea();
    Enable(IDC_SAVE_AREA, true);
    update();
}

// The switch is written to the settings file at once for the current channel. m_currentChannel is
// still 0 before any channel page has been shown.
void CTrendlomarkView::OnAlarmOn() {
    m_editor.SetAlarm(m_currentChannel, Checked(IDC_ALARM_ON));
}

void CTrendlomarkView::OnShowArea() {
    m_editor.SetAreaShown(m_currentChannel, Checked(IDC_SHOW_AREA));
}

// There are three outcomes. If the registry cannot be used, the program ends and the call returns
// true. If the numbers are set, it returns false. If they are missing, it offers the setup dialog
// and returns true whatever the answer, so the switch the user pressed is not written this time.
bool CTrendlomarkView::AskForSmsSetup() {
    const auto configured = trendlomark::IsSmsConfigured(m_env.registry);
    if (!configured) {
        m_env.endProgram(0);  // the registry cannot be used: nothing more to ask
        return true;
    }
    if (*configured) {
        return false;
    }
    if (platform::ShowMessageBox(this, platform::Strings::Get(IDS_SMS_NOT_CONFIGURED),
                                 platform::Strings::Get(IDS_SMS_VMS_SETTING), platform::MB_YESNO,
                                 platform::MB_ICONINFORMATION) == platform::IDYES) {
        RunSmsSettingDialog();
    }
    return true;
}

// The check box has already flipped when this runs. A true result from the setter is taken as the
// other switch having been turned off, so that box is unchecked and the user is told.
void CTrendlomarkView::OnMessageSwitch(int id, int otherId,
                                       bool (SettingsEditor::*set)(int, bool)) {
    const bool on = Checked(id);
    if (AskForSmsSetup()) {
        SetChecked(id, !on);  // nothing was written
        return;
    }
    // The setter is called through a member pointer, so one body serves both SetSms and SetVms.
    if ((m_editor.*set)(m_currentChannel, on)) {
        SetChecked(otherId, false);
        platform::ShowMessageBox(this, platform::Strings::Get(IDS_SMS_OR_VMS),
                                 platform::Strings::Get(IDS_SMS_OR_VMS_CAPTION), platform::MB_OK,
                                 platform::MB_ICONINFORMATION);
    }
}

void CTrendlomarkView::OnSmsOn() {
    OnMessageSwitch(IDC_SMS_ON, IDC_VMS_ON, &SettingsEditor::SetSms);
}

void CTrendlomarkView::OnVmsOn() {
    OnMessageSwitch(IDC_VMS_ON, IDC_SMS_ON, &SettingsEditor::SetVms);
}

// Turning automatic on disables the radios and clears them all, because 0 clears them. Turning it
// off enables them again with Normal selected.
void CTrendlomarkView::OnAutoSetting() {
    const bool on = Checked(IDC_AUTO_SETTING);
    EnableRadios(!on);
    SetRadios(on ? 0 : IDC_NORMAL);
    m_editor.SetAutoSensitivity(m_currentChannel, on);
}

// The radio id is an offset from IDC_VERY_HIGH, so the radio ids must be consecutive in
// Sensitivity order. For example, a level whose value is 2 checks IDC_VERY_HIGH + 2.
void CTrendlomarkView::OnSensitivity(Sensitivity level) {
    SetRadios(IDC_VERY_HIGH + static_cast<int>(level));
    m_editor.SetSensitivity(m_currentChannel, level);
}

}  // namespace trendlomark
