// The main window's cameras and the hand-off points of their frames.
#include <QAbstractButton>
#include <QMetaObject>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "platform/strings.h"

namespace dvr {

// Channels run from 1 to kChannels. The first count channels get a device and their icon and
// caption set. For example, with count 2 and four channels, channels 3 and 4 are only marked
// absent. Devices beyond kChannels get no channel.
void CDvrMainDlg::ConnectCameras() {
    const int count = m_captureGraph.EnumVideoDevices();
    m_captureGraph.OrderDevices(count);
    m_channels.deviceCount = count;
    for (int ch = 1; ch <= kChannels; ++ch) {
        m_channels.devicePresent[ch] = ch <= count ? 1 : 0;
        if (ch <= count) {
            SetChannelStateIcon(ch, 4);
            UpdateChannelCaptions(ch, 3, false);
        }
    }
    // With no device the on and off buttons are hidden. Button may return null, so each result is
    // checked.
    if (count == 0) {
        for (int id : {IDC_CAMERA_ON, IDC_CAMERA_OFF}) {
            if (QAbstractButton* button = Button(id)) {
                button->hide();
            }
        }
    }
}

bool CDvrMainDlg::StartCapture(bool showErrors, int ch) {
    // A resolution setting of 2 asks for width 640; any other value asks for 320. Only E_FAIL
    // counts as a failure.
    const bool large = m_options.channel[ch].resolution == 2;
    const int fps = m_options.channel[ch].displayRate;
    if (m_captureGraph.BuildCaptureGraph(showErrors, ch, ch, large ? 640 : 320, fps) == E_FAIL) {
        return false;
    }
    // The stored size is the one the graph actually delivers, which may differ from the one asked
    // for. TintMotionArea reads it on the streaming thread.
    m_channels.captureWidth[ch] = m_captureGraph.FrameWidth(ch);
    m_channels.captureHeight[ch] = m_captureGraph.FrameHeight(ch);
    return true;
}

void CDvrMainDlg::OnChannelFrame(int ch, double sampleTime, std::vector<uint8_t>& frame) {
    // Each frame goes to m_frameRoad unchanged, with its channel and sample time.
    m_frameRoad->OnFrame(ch, sampleTime, frame);
}

void CDvrMainDlg::ShowLiveFrame(int channel, const uint8_t* frame, int width, int height) {
    m_panes[channel]->ShowFrame(frame, width, height);
}

void CDvrMainDlg::TintMotionArea(uint8_t* frame, int channel) {
    // On the streaming thread: the area comes from the published settings.
    MotionProcessing::TintMotionArea(frame, m_channels.captureWidth[channel],
                                     m_channels.captureHeight[channel],
                                     m_published.Current()->channel[channel].area);
}

void CDvrMainDlg::FrameFailed(int channel, const std::string& what) {
    // The channel is stopped on the UI thread: its streaming thread cannot stop itself.
    QMetaObject::invokeMethod(
        this,
        [this, channel, what] {
            // Several frames may fail before the queued stop runs. Each queues its own lambda, and
            // this check makes every one after the first return without logging again.
            if (!m_channels.cameraOn[channel]) {
                return;  // stopped already by an earlier frame
            }
            const std::string text = platform::Strings::Get(IDS_STOPPED_ON_ERROR) + ": " + what;
            WriteLog(kEventCamera, channel, text);
            AddEventLine(ChannelHeader(channel), Blank(text));
            // Motion detection is stopped on its own only when it is not combined with recording.
            // ShutDownChannel then stops recording and the capture graph and clears cameraOn.
            if (m_channels.motionOn[channel] && !m_channels.motionDuringRecording[channel]) {
                StopMotionDetection(channel);
            }
            ShutDownChannel(channel);
            RefreshChannelView(channel);
        },
        Qt::QueuedConnection);
}

}  // namespace dvr
