// The main window's motion detection entry points.
#include <QMetaObject>

#include "dvr/core/timer_ids.h"
#include "dvr/shell/main_dialog.h"
#include "platform/timer_host.h"
#include "platform/ui_dispatch.h"

namespace dvr {

void CDvrMainDlg::StartMotionDetection(int ch) {
    m_motion->StartMotionDetection(ch);
}

void CDvrMainDlg::StopMotionDetection(int ch) {
    m_motion->StopMotionDetection(ch);
}

void CDvrMainDlg::ApplyMotionSettings(int ch) {
    // The poll thread detects under the channel's motion lock: never with half-set parameters.
    std::lock_guard<platform::CriticalSection> lock(m_sync.motion[ch]);
    m_motionDetector.SetChannelParameters(ch, m_options.channel[ch]);
}

void CDvrMainDlg::MotionDetected(int ch, const std::string& header, const std::string& text) {
    // The alarm sound and the alerts wait on devices and the network: never on the poll thread.
    QMetaObject::invokeMethod(
        this,
        [this, ch, header, text] {
            // The alarm step of the motion: the alert, or the alarm delay.
            m_alarmControl->OnMotionAlarm(ch);
            const bool unseen = !isVisible() || m_screen.dockedStrip || [this] {
                for (int c = 1; c <= kChannels; ++c) {
                    if (m_screen.enlarged[c]) {
                        return true;
                    }
                }
                return false;
            }();
            if (unseen) {
                m_pendingNotice = header + "\n" + text;
                m_timers->Set(IDT_NOTICE, kNoticePeriodMs);
            }
        },
        Qt::QueuedConnection);
}

// The alarm sound a channel raised stops with its motion detection.
void CDvrMainDlg::MotionStopped(int ch) {
    if (platform::OnUiThread()) {
        m_alarmControl->OnMotionStopped(ch);
    } else {
        QMetaObject::invokeMethod(
            this, [this, ch] { m_alarmControl->OnMotionStopped(ch); }, Qt::QueuedConnection);
    }
}

}  // namespace dvr
