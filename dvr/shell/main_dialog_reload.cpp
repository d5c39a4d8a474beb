// The settings program's reload request: it wrote the motion and alert settings, and the main
// window takes them over at once.
#include "dvr/core/clock_work.h"
#include "dvr/core/event_log.h"
#include "dvr/core/program_names.h"
#include "dvr/core/settings_reload.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/profile_file.h"
#include "platform/strings.h"

namespace dvr {

bool CDvrMainDlg::OnCopyData(uint32_t dwData, const QByteArray& /*data*/) {
    const bool reload = dwData == kReloadSettingsRequest;
    if (reload) {
        ReloadSettings();
    }
    update();
    return reload;
}

void CDvrMainDlg::ReloadSettings() {
    LoadSmsReceivers();
    if (m_endRequested) {
        return;  // the registry could not be read: the recorder is closing
    }
    platform::ProfileFile file(m_paths.settingsPath);
    const ReloadedSettings next = ReadReloadedSettings(file, m_env.programFolder, m_options);
    m_options.alarmSoundFile = next.alarmSoundFile;
    m_options.alertMessage = next.alertMessage;
    RefreshControls();

    for (int ch = 1; ch <= kChannels; ++ch) {
        const bool hadArea = m_options.channel[ch].hasArea;
        CopyMotionOptions(m_options.channel[ch], next.channel[ch]);
        ApplyMotionSettings(ch);  // the detector takes them under its own lock
        const AreaEvent event =
            AreaEventOf(m_channels.cameraOn[ch] != 0, hadArea, next.channel[ch].hasArea);
        if (event != AreaEvent::None) {
            char clock[16] = {};
            const std::tm now = m_env.clock->LocalNow();
            std::strftime(clock, sizeof(clock), kClockFormat, &now);
            const std::string text = Blank(
                platform::Strings::Get(event == AreaEvent::Set ? IDS_AREA_SET : IDS_AREA_UNLOCKED));
            AddEventLine(std::string(clock) + " Ch" + std::to_string(ch), text);
            WriteLog(kEventSystem, ch, text);
        }
        if (hadArea != m_options.channel[ch].hasArea) {
            RefreshChannelView(ch);
        }
    }

    // The capture threads see the new areas and tints from their next frame on.
    PublishSettings();

    // A channel whose alerts a phone, a web viewer or the stop button suspended is held: its
    // suspension is not taken for "every alert off".
    PerChannel<bool> remoteHold{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        remoteHold[ch] = m_alarm.suspendedSound[ch] != 0 || m_alarm.suspendedMessage[ch] != 0;
    }
    m_alarmControl->TakeReloadedState(DecideAlarmState(m_options.channel, m_channels, remoteHold));

    if (next.alarmSoundSeconds) {
        m_options.alarmSoundSeconds = *next.alarmSoundSeconds;
    }
    m_options.alertHoldOffSeconds = next.alertHoldOffSeconds;
}

}  // namespace dvr
