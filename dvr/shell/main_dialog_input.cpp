// The main window's keys and clicks (its message pre-translation) and the full-screen view.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QThread>

#include "dvr/core/context_menu.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// The control a widget belongs to: itself or the nearest of its parents that is one.
int ControlIdOf(const std::map<int, QWidget*>& controls, const QWidget* widget,
                const QWidget* dialog) {
    for (const QWidget* w = widget; w != nullptr && w != dialog; w = w->parentWidget()) {
        for (const auto& [id, control] : controls) {
            if (control == w) {
                return id;
            }
        }
    }
    return 0;
}

}  // namespace

bool CDvrMainDlg::eventFilter(QObject* watched, QEvent* event) {
    if (PreTranslateMessage(watched, event)) {
        return true;
    }
    return CSkinDialog::eventFilter(watched, event);
}

bool CDvrMainDlg::PreTranslateMessage(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (widget == nullptr || m_shutDown) {
        return false;
    }
    InputEvent input;
    QPoint position;
    switch (event->type()) {
        case QEvent::KeyPress:
            input.kind = InputKind::KeyDown;
            input.key = static_cast<QKeyEvent*>(event)->key();
            // Asked only here: the pointer's place is a round trip to the display, and every
            // event of every control (each pane's paints among them) passes this filter.
            position = QCursor::pos();
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const bool right =
                event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::RightButton;
            const bool doubleLeft =
                event->type() == QEvent::MouseButtonDblClick && mouse->button() == Qt::LeftButton;
            if (!right && !doubleLeft) {
                return false;
            }
            input.kind = right ? InputKind::RightButtonDown : InputKind::LeftDoubleClick;
            position = mouse->globalPosition().toPoint();
            break;
        }
        default:
            return false;
    }
    // A channel's picture speaks for the pane it lies over.
    if (auto* pane = qobject_cast<CChannelPane*>(widget)) {
        input.window = PaneSlot(pane->Channel());
    } else {
        input.window = ControlIdOf(m_controls, widget, this);
    }

    InputState state;
    state.rotationOn = m_screen.rotationOn != 0;
    state.fullScreenChannel = m_fullScreenChannel;
    state.dockedStrip = m_screen.dockedStrip != 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        state.devicePresent[ch] = m_channels.devicePresent[ch] != 0;
        if (m_screen.enlarged[ch] && state.enlargedChannel == 0) {
            state.enlargedChannel = ch;
        }
    }
    const InputResult result = MapInput(input, state);
    if (!result.consumed) {
        return false;
    }
    RunInputAction(result, position);
    return true;
}

void CDvrMainDlg::RunInputAction(const InputResult& result, const QPoint& globalPosition) {
    auto anyEnlarged = [this] {
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (m_screen.enlarged[ch]) {
                return true;
            }
        }
        return false;
    };
    switch (result.action) {
        case InputAction::Help:
            OnHelp();
            break;
        case InputAction::ShowMenu:
            ShowChannelMenu(result.channel, globalPosition);
            ShowChannelButtons(result.channel);
            break;
        case InputAction::LeaveFullScreen:
            LeaveFullScreen();
            LogEvent(kEventSystem, m_screen.selectedChannel,
                     platform::Strings::Get(IDS_FULL_SCREEN_RELEASE_LOG));
            break;
        case InputAction::StopRotation:
            OnRotation();  // it stops the rotation and logs the stop
            break;
        case InputAction::LeaveEnlargement:
            ShowPanelControls();
            if (!anyEnlarged()) {
                LogEvent(kEventSystem, m_screen.selectedChannel,
                         platform::Strings::Get(IDS_ENLARGEMENT_STOP_LOG));
            }
            break;
        case InputAction::Enlarge:
            OnChannel(result.channel);
            ShowPanelControls();
            if (m_screen.enlarged[result.channel]) {
                LogEvent(kEventSystem, result.channel,
                         platform::Strings::Get(IDS_ENLARGEMENT_START_LOG));
            }
            break;
        case InputAction::None:
            break;
    }
}

void CDvrMainDlg::EnterFullScreen(int channel) {
    if (channel < 1 || channel > kChannels || m_fullScreenChannel != 0) {
        return;
    }
    // The channel's live view leaves the window and covers the screen the window is on. The
    // geometry is set here as well, since without a window manager nobody else would.
    const QScreen* display = screen() != nullptr ? screen() : QGuiApplication::primaryScreen();
    const QRect whole = display != nullptr ? display->geometry() : QRect(0, 0, 1280, 1024);
    CChannelPane* pane = m_panes[channel];
    m_fullScreenChannel = channel;
    m_fullScreenGeometry = pane->geometry();
    pane->setParent(nullptr);
    pane->setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    pane->setFocusPolicy(Qt::StrongFocus);
    pane->setGeometry(whole);
    pane->showFullScreen();
    pane->setGeometry(whole);
    pane->raise();
    pane->activateWindow();
    pane->setFocus();
}

void CDvrMainDlg::LeaveFullScreen() {
    const int channel = m_fullScreenChannel;
    if (channel == 0) {
        return;
    }
    m_fullScreenChannel = 0;
    CChannelPane* pane = m_panes[channel];
    pane->setParent(this, Qt::Widget);
    pane->setFocusPolicy(Qt::NoFocus);
    pane->setGeometry(m_fullScreenGeometry);
    pane->show();
    pane->raise();
    activateWindow();
}

void CDvrMainDlg::Pause(int milliseconds) {
    if (m_env.pause) {
        m_env.pause(milliseconds);
        return;
    }
    // The window goes on painting its pictures; clicks wait until the command is through.
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
}

}  // namespace dvr
