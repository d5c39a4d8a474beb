// The main window's recording entry points.
#include <QMetaObject>

#include "dvr/shell/main_dialog.h"
#include "platform/ui_dispatch.h"

namespace dvr {

void CDvrMainDlg::StartRecordThread(int channel) {
    m_recording->StartRecordThread(channel);
}

void CDvrMainDlg::RotateRecordFile(int channel) {
    m_recording->RequestRotation(channel);
}

void CDvrMainDlg::BeginRecording(int motionDuringRecording, int ch) {
    m_recording->BeginRecording(motionDuringRecording, ch);
}

void CDvrMainDlg::ToggleRecording(int ch, const std::string& channelFolder, const std::string& stem,
                                  bool motionDuringRecording) {
    m_recording->ToggleRecording(ch, channelFolder, stem, motionDuringRecording);
}

void CDvrMainDlg::ShutDownChannel(int ch) {
    m_recording->ShutDownChannel(ch);
    if (m_channels.cameraOn[ch]) {
        m_captureGraph.StopChannelGraph(ch, false);
    }
    m_channels.cameraOn[ch] = 0;
}

void CDvrMainDlg::CountFileMinutes() {
    m_recording->CountFileMinutes();
}

void CDvrMainDlg::RecordingEvent(int kind, int channel, const std::string& logText,
                                 const std::string& header, const std::string& listText) {
    WriteLog(kind, channel, logText);
    // Every change of a channel's recording or motion state reports here: the list and the
    // channel's picture and caption follow on the UI thread.
    auto show = [this, channel, header, listText] {
        if (!listText.empty()) {
            AddEventLine(header, listText);
        }
        RefreshChannelView(channel);
    };
    if (platform::OnUiThread()) {
        show();
        return;
    }
    // Queued on the window itself, so nothing runs once the window is gone.
    QMetaObject::invokeMethod(this, show, Qt::QueuedConnection);
}

void CDvrMainDlg::RecordingStopped(int /*channel*/) {
    if (platform::OnUiThread()) {
        m_alarmControl->OnRecordingStopped();
    } else {
        QMetaObject::invokeMethod(
            this, [this] { m_alarmControl->OnRecordingStopped(); }, Qt::QueuedConnection);
    }
}

}  // namespace dvr
