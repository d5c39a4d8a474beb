// The pop-up menu of a channel pane.
#include <QAction>
#include <QKeyEvent>
#include <QMenu>

#include "dvr/core/context_menu.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

void CDvrMainDlg::ShowChannelMenu(int channel, const QPoint& globalPosition) {
    if (channel < 1 || channel > kChannels) {
        return;
    }
    OnChannel(channel);
    MenuState state;
    state.channel = channel;
    state.channelName = m_channels.name[channel];
    state.deviceName = m_captureGraph.OrderedName(channel);
    state.resolution = m_options.channel[channel].resolution;
    state.displayRate = m_options.channel[channel].displayRate;
    state.recordRate = m_options.channel[channel].recordRate;
    state.frameSeen = m_channels.frameSeen[channel];
    state.cameraOn = m_channels.cameraOn[channel];
    state.recording = m_channels.recording[channel];
    state.motionOn = m_channels.motionOn[channel];
    state.motionDuringRecording = m_channels.motionDuringRecording[channel];
    state.dockedStrip = m_screen.dockedStrip;
    state.fullScreen = m_fullScreenChannel != 0;
    state.channelEnlarged = m_screen.enlarged[channel];
    for (int ch = 1; ch <= kChannels; ++ch) {
        state.anyEnlarged = state.anyEnlarged || m_screen.enlarged[ch];
        state.camerasOn += m_channels.cameraOn[ch] ? 1 : 0;
    }
    const std::vector<MenuItem> items = BuildChannelMenu(state);
    if (items.empty()) {
        return;
    }
    QMenu menu(this);
    for (const MenuItem& item : items) {
        if (item.separator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(QString::fromStdString(item.text));
        action->setData(item.id);
        action->setEnabled(item.enabled());
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    if (QAction* chosen = menu.exec(globalPosition)) {
        OnMenuCommand(chosen->data().toInt());
    }
}

void CDvrMainDlg::OnMenuCommand(int id) {
    const int s = m_screen.selectedChannel;
    // The commands for all channels run the channel's own command on each channel that can.
    auto forEachChannel = [this](auto wants, auto run) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (m_channels.cameraOn[ch] && wants(ch)) {
                m_screen.selectedChannel = ch;
                run();
            }
        }
    };
    switch (id) {
        case ID_POPUP_CAMERA_TOGGLE:
            m_channels.cameraOn[s] ? OnCameraOff() : OnCameraOn();
            break;
        case ID_POPUP_CAMERA_ON:
            for (int ch = 1; ch <= m_channels.deviceCount && ch <= kChannels; ++ch) {
                if (!m_channels.cameraOn[ch]) {
                    m_screen.selectedChannel = ch;
                    OnCameraOn();
                }
            }
            break;
        case ID_POPUP_RECORD:
            OnRecord();
            break;
        case ID_POPUP_MOTION:
            OnMotion();
            break;
        case ID_POPUP_ENLARGE:
            ShowPanelControls();
            break;
        case ID_POPUP_FULL_SCREEN:
            if (!Refused(Command::PopupFullScreen)) {
                EnterFullScreen(s);
            }
            break;
        case ID_POPUP_NORMAL_SCREEN:
            if (!Refused(Command::PopupNormalScreen)) {
                LeaveFullScreen();
            }
            break;
        case ID_POPUP_RECORD_START:
        case ID_POPUP_RECORD_START2:
            OnRecordMotion();
            break;
        case ID_POPUP_RECORD_ALL:
            forEachChannel(
                [this](int ch) { return !m_channels.recording[ch] && !m_channels.motionOn[ch]; },
                [this] { OnRecord(); });
            break;
        case ID_POPUP_STOP_RECORD_ALL:
            forEachChannel(
                [this](int ch) { return m_channels.recording[ch] && !m_channels.motionOn[ch]; },
                [this] { OnRecord(); });
            break;
        case ID_POPUP_MOTION_ALL:
            forEachChannel(
                [this](int ch) { return !m_channels.recording[ch] && !m_channels.motionOn[ch]; },
                [this] { OnMotion(); });
            break;
        case ID_POPUP_STOP_MOTION_ALL:
            forEachChannel(
                [this](int ch) {
                    return m_channels.motionOn[ch] && !m_channels.motionDuringRecording[ch];
                },
                [this] { OnMotion(); });
            break;
        case ID_POPUP_RECORD_MOTION_ALL_START:
            forEachChannel(
                [this](int ch) { return !m_channels.recording[ch] && !m_channels.motionOn[ch]; },
                [this] { OnRecordMotion(); });
            break;
        case ID_POPUP_RECORD_MOTION_ALL_STOP:
            forEachChannel([this](int ch) { return m_channels.motionDuringRecording[ch] != 0; },
                           [this] { OnRecordMotion(); });
            break;
        default:
            RefuseUnavailable();
            return;
    }
    if (s >= 1 && s <= kChannels) {
        m_screen.selectedChannel = s;
        ShowChannelButtons(s);
    }
}

void CDvrMainDlg::keyPressEvent(QKeyEvent* event) {
    InputEvent input;
    input.kind = InputKind::KeyDown;
    input.key = event->key();
    InputState state;
    state.rotationOn = m_screen.rotationOn != 0;
    state.fullScreenChannel = m_fullScreenChannel;
    for (int ch = 1; ch <= kChannels; ++ch) {
        state.devicePresent[ch] = m_channels.devicePresent[ch] != 0;
        if (m_screen.enlarged[ch] && state.enlargedChannel == 0) {
            state.enlargedChannel = ch;
        }
    }
    const InputResult result = MapInput(input, state);
    switch (result.action) {
        case InputAction::Help:
            RefuseUnavailable();  // no help viewer yet
            break;
        case InputAction::StopRotation:
            OnRotation();
            break;
        case InputAction::LeaveEnlargement:
            ShowPanelControls();
            break;
        case InputAction::LeaveFullScreen:
            LeaveFullScreen();
            break;
        default:
            break;
    }
    if (!result.consumed) {
        CSkinDialog::keyPressEvent(event);
    }
}

void CDvrMainDlg::EnterFullScreen(int channel) {
    if (channel < 1 || channel > kChannels || m_fullScreenChannel != 0) {
        return;
    }
    // The channel's live view leaves the window and covers the screen.
    m_fullScreenChannel = channel;
    m_fullScreenGeometry = m_panes[channel]->geometry();
    m_panes[channel]->setParent(nullptr);
    m_panes[channel]->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    m_panes[channel]->onKey = [this] { LeaveFullScreen(); };
    m_panes[channel]->showFullScreen();
}

void CDvrMainDlg::LeaveFullScreen() {
    const int channel = m_fullScreenChannel;
    if (channel == 0) {
        return;
    }
    m_fullScreenChannel = 0;
    m_panes[channel]->onKey = nullptr;
    m_panes[channel]->setParent(this, Qt::Widget);
    m_panes[channel]->setGeometry(m_fullScreenGeometry);
    m_panes[channel]->show();
    activateWindow();
}

}  // namespace dvr
