// Panes, captions, state pictures and the three layouts of the main window.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTextLayout>
#include <QtMath>

#include "dvr/core/control_ids.h"
#include "dvr/core/rotation_step.h"
#include "dvr/core/string_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_button.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "platform/timer_host.h"
#include "platform/ui/app_bar.h"

namespace dvr {

namespace {
// Control ids per channel; index 0 holds a 0 so that a channel number indexes the table directly.
constexpr int kStatusLabels[kSlots] = {0, IDC_STATUS_LABEL1, IDC_STATUS_LABEL2, IDC_STATUS_LABEL3,
                                       IDC_STATUS_LABEL4};
constexpr int kRemoteLabels[kSlots] = {0, IDC_REMOTE_LABEL1, IDC_REMOTE_LABEL2, IDC_REMOTE_LABEL3,
                                       IDC_REMOTE_LABEL4};
constexpr int kNameLabels[kSlots] = {0, IDC_NAME_LABEL1, IDC_NAME_LABEL2, IDC_NAME_LABEL3,
                                     IDC_NAME_LABEL4};
constexpr int kPressedButtons[kSlots] = {0, IDC_CHANNEL1_PRESSED, IDC_CHANNEL2_PRESSED,
                                         IDC_CHANNEL3_PRESSED, IDC_CHANNEL4_PRESSED};
// Caption kinds 1-10 and their texts.
constexpr int kCaptionStrings[11] = {0,   166, 165, IDS_CONNECT, 169, 168,
                                     170, 171, 248, IDS_ERROR,   326};
// Caption kinds handled apart from the status label: 6 and 7 write the remote marker, and 11 with
// channel 0 clears every remote marker.
constexpr int kCaptionWeb = 6;
constexpr int kCaptionMobile = 7;
constexpr int kCaptionClearRemote = 11;

// The template's captions are 8 units high, a Latin line; a Korean or Japanese line, drawn in
// a CJK font, is taller. The caption grows evenly up and down (into the gaps around it) until
// its whole line shows, so that the line stays centred on the field the skin draws for it.
void FitLineHeight(QLabel& label) {
    // Lays out one line of the label's text in its font to get that line's height.
    QTextLayout layout(label.text(), label.font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // The frame and margins (the label height minus its contents height) are added back. Example:
    // a label 8 high with no margins and a 13-high line needs 13, grows by 5, moves up 2 and
    // becomes 13 high.
    const int needed = qCeil(line.height()) + label.height() - label.contentsRect().height();
    if (needed > label.height()) {
        const int growth = needed - label.height();
        label.setGeometry(label.x(), label.y() - growth / 2, label.width(), needed);
    }
}

// A null widget or one that is not a QLabel is ignored.
void SetLabelText(QWidget* widget, const std::string& text) {
    // Hide, set, show: the skin behind a transparent label is painted again.
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->hide();
        label->setText(QString::fromStdString(text));
        FitLineHeight(*label);
        label->show();
    }
}
}  // namespace

// Returns null for an id missing from m_controls.
QWidget* CDvrMainDlg::Control(int id) const {
    const auto found = m_controls.find(id);
    return found == m_controls.end() ? nullptr : found->second;
}

// Writes one channel's caption by kind. While any channel is enlarged, nothing is written.
void CDvrMainDlg::UpdateChannelCaptions(int channel, int kind, bool on) {
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_screen.enlarged[ch]) {
            return;  // hidden meanwhile; leaving the enlargement writes them all
        }
    }
    // Channel 0 with kind 11 clears and hides every remote marker.
    if (channel == 0 && kind == kCaptionClearRemote) {
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (QWidget* marker = Control(kRemoteLabels[ch])) {
                marker->hide();
                if (auto* label = qobject_cast<QLabel*>(marker)) {
                    label->clear();
                }
            }
        }
        return;
    }
    if (channel < 1 || channel > kChannels) {
        return;
    }
    // A kind outside 1-10 gives an empty text, which blanks the status label.
    const std::string text =
        kind >= 1 && kind <= 10 ? platform::Strings::Get(kCaptionStrings[kind]) : std::string();
    // Web kind: when on, the channel's remote marker shows the text, rewritten only if it changed;
    // when off, the marker is cleared and hidden.
    if (kind == kCaptionWeb) {
        auto* marker = qobject_cast<QLabel*>(Control(kRemoteLabels[channel]));
        if (marker == nullptr) {
            return;
        }
        if (!on) {
            marker->clear();
            marker->hide();
        } else if (marker->text().toStdString() != text) {
            SetLabelText(marker, text);
        }
        return;
    }
    // Mobile kind: this channel's marker gets the text, and the other markers are hidden but keep
    // their text.
    if (kind == kCaptionMobile) {
        SetLabelText(Control(kRemoteLabels[channel]), text);
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (ch != channel && Control(kRemoteLabels[ch]) != nullptr) {
                Control(kRemoteLabels[ch])->hide();
            }
        }
        return;
    }
    // Every other kind goes to the channel's status label.
    SetLabelText(Control(kStatusLabels[channel]), text);
}

// An out-of-range channel or state is ignored; the state picture ids run consecutively from
// IDC_STATE_PICTURE1.
void CDvrMainDlg::SetChannelStateIcon(int channel, int state) {
    if (channel < 1 || channel > kChannels || state < 0 || state >= kChannelStates) {
        return;
    }
    if (auto* picture = qobject_cast<QLabel*>(Control(IDC_STATE_PICTURE1 + channel - 1))) {
        picture->setPixmap(LoadSkinBitmap(StateBitmapId(channel, state)));
    }
}

// Each channel has a normal and a pressed button widget. The selected channel shows its pressed
// one and the others show their normal ones. A channel missing either widget is left alone.
void CDvrMainDlg::ShowChannelButtons(int channel) {
    if (channel < 1 || channel > kChannels) {
        return;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        QWidget* normal = Control(IDC_CHANNEL1 + ch - 1);
        QWidget* pressed = Control(kPressedButtons[ch]);
        if (normal == nullptr || pressed == nullptr) {
            continue;
        }
        normal->setVisible(ch != channel);
        pressed->setVisible(ch == channel);
    }
}

// The channel's video pane takes the geometry of the placeholder control paneId. m_paneSlot
// records which placeholder now hosts that channel.
void CDvrMainDlg::LayoutVideoWindow(int paneId, int channel) {
    QWidget* pane = Control(paneId);
    if (pane == nullptr || channel < 1 || channel > kChannels) {
        return;
    }
    m_paneSlot[channel] = paneId;
    m_panes[channel]->setGeometry(pane->geometry());
    m_panes[channel]->show();
    m_panes[channel]->raise();
}

void CDvrMainDlg::LayoutChannelWindows(int channel) {
    if (channel < 1 || channel > kChannels) {
        return;
    }
    // The given channel goes to the big pane, and the other channels with their camera on fill the
    // small panes in channel order. Example: channel 2 given, cameras 1, 3 and 4 on, gives 1 to
    // the first small pane, 3 to the second and 4 to the third. Channels with their camera off are
    // not laid out.
    int small = IDC_SMALL_PANE1;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (!m_channels.cameraOn[ch]) {
            continue;
        }
        LayoutVideoWindow(ch == channel ? IDC_BIG_PANE : small++, ch);
    }
}

// Toggles the enlarged view. With nothing enlarged, the selected channel is enlarged: the event
// list and captions are hidden and the three small panes are shown. With a channel enlarged,
// UpdateControlStates goes back to the split view. Either way the channel buttons follow the
// selection.
void CDvrMainDlg::ShowPanelControls() {
    if (Refused(Command::PanelControls)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    bool anyEnlarged = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        anyEnlarged = anyEnlarged || m_screen.enlarged[ch];
    }
    if (!anyEnlarged) {
        for (int id : {IDC_EVENT_LIST, IDC_EVENT_GROUP}) {
            if (QWidget* widget = Control(id)) {
                widget->hide();
            }
        }
        for (int ch = 1; ch <= kChannels; ++ch) {
            Control(kStatusLabels[ch])->hide();
            Control(kRemoteLabels[ch])->hide();
        }
        for (int id = IDC_SMALL_PANE1; id <= IDC_SMALL_PANE1 + 2; ++id) {
            Control(id)->show();
        }
        LayoutChannelWindows(s);
        // Set after the layout and before ShowNameLabels, which reads it to choose the name to
        // keep.
        m_screen.enlarged[s] = 1;
        ShowNameLabels();
    } else {
        UpdateControlStates();
    }
    ShowChannelButtons(s);
}

// Returns to the split view. Every enlarged flag is cleared before RefreshChannelView runs,
// because UpdateChannelCaptions writes nothing while any flag is set.
void CDvrMainDlg::UpdateControlStates() {
    for (int id = IDC_SMALL_PANE1; id <= IDC_SMALL_PANE1 + 2; ++id) {
        Control(id)->hide();
    }
    for (int id : {IDC_EVENT_LIST, IDC_EVENT_GROUP}) {
        if (QWidget* widget = Control(id)) {
            widget->show();
        }
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        Control(kStatusLabels[ch])->show();
        Control(kRemoteLabels[ch])->show();  // what the remote viewers watch, as before
        m_screen.enlarged[ch] = 0;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels.cameraOn[ch]) {
            LayoutVideoWindow(IDC_SPLIT_PANE1 + ch - 1, ch);
        }
        RefreshChannelView(ch);
    }
    ShowNameLabels();
}

void CDvrMainDlg::ShowNameLabels() {
    // Enlarged, the other channels' names would stand over the one picture shown.
    int enlarged = 0;
    for (int ch = 1; ch <= kChannels; ++ch) {
        // If several flags are set, the highest channel wins.
        enlarged = m_screen.enlarged[ch] ? ch : enlarged;
    }
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (QWidget* label = Control(kNameLabels[ch])) {
            label->setVisible(enlarged == 0 || enlarged == ch);
        }
    }
}

// State picture: 1 camera on, 2 recording, 3 motion without recording, 4 device present with the
// camera off, 0 otherwise. The caption checks motion before recording. Example: camera on,
// recording and motion on, but no motion during recording, gives state 2 and caption 10 or 5
// depending on the channel's area option.
void CDvrMainDlg::RefreshChannelView(int ch) {
    if (ch < 1 || ch > kChannels) {
        return;
    }
    const ChannelState& c = m_channels;
    int state = 0;
    int caption = 0;
    if (c.cameraOn[ch]) {
        state = c.recording[ch] ? 2 : c.motionOn[ch] ? 3 : 1;
        caption = c.motionDuringRecording[ch] ? 8
                  : c.motionOn[ch]            ? (m_options.channel[ch].hasArea ? 10 : 5)
                  : c.recording[ch]           ? 4
                                              : 2;
    } else if (c.devicePresent[ch]) {
        state = 4;
        caption = 1;
    }
    SetChannelStateIcon(ch, state);
    // Caption 0, no camera and no device, leaves the caption as it was.
    if (caption != 0) {
        UpdateChannelCaptions(ch, caption, false);
    }
    if (!c.cameraOn[ch]) {
        // A channel whose camera is off has its pane cleared.
        m_panes[ch]->Clear();
    }
}

// Names go through SetLabelText, so each name label is also fitted to its line height.
void CDvrMainDlg::InitControlColors() {
    for (int ch = 1; ch <= kChannels; ++ch) {
        SetLabelText(Control(kNameLabels[ch]), m_channels.name[ch]);
    }
    ShowNameLabels();
}

// Docks the window as a strip at the right edge of the screen. Does nothing if it is already
// docked.
void CDvrMainDlg::OnSmall() {
    if (Refused(Command::Small)) {
        return;
    }
    if (m_screen.dockedStrip) {
        return;
    }
    m_stripSwitching = true;
    // Mode 0 changes nothing. Mode 2 places the window and reserves the edge.
    SetTaskbarMode(0);
    SetTaskbarMode(2);
    m_screen.dockedStrip = 1;
    Control(IDC_STRIP_BACKGROUND)->show();
    for (int ch = 1; ch <= kChannels; ++ch) {
        Control(IDC_STRIP_PANE1 + ch - 1)->show();
        if (m_channels.cameraOn[ch]) {
            LayoutVideoWindow(IDC_STRIP_PANE1 + ch - 1, ch);
        }
    }
    // These controls have no place in the strip.
    for (int id : {IDC_EXIT, IDC_SMALL, IDC_TRAY, IDC_ALARM_PICTURE, IDC_NAME_LABEL3}) {
        Control(id)->hide();
    }
    // The strip's alarm picture shows only while an alarm is sounding.
    Control(IDC_STRIP_ALARM_PICTURE)->setVisible(m_alarm.soundingChannel != 0);
    Control(IDC_LARGE)->show();
    SetDragMove(false);
    m_stripSwitching = false;
}

void CDvrMainDlg::OnLarge() {
    if (Refused(Command::Large) || !m_screen.dockedStrip) {
        return;
    }
    m_stripSwitching = true;
    // The full layout is restored only when SetTaskbarMode(1) returns 2, the value it gives after
    // releasing the reserved edge.
    if (SetTaskbarMode(1) == 2) {
        m_screen.dockedStrip = 0;
        for (int ch = 1; ch <= kChannels; ++ch) {
            Control(IDC_STRIP_PANE1 + ch - 1)->hide();
            if (m_channels.cameraOn[ch]) {
                LayoutVideoWindow(IDC_SPLIT_PANE1 + ch - 1, ch);
            }
        }
        CenterOnScreen(kMainLayoutWidth, kMainLayoutHeight);
        for (int id : {IDC_LARGE, IDC_STRIP_ALARM_PICTURE, IDC_STRIP_BACKGROUND}) {
            Control(id)->hide();
        }
        SetDragMove(true);
        for (int id : {IDC_EXIT, IDC_SMALL, IDC_TRAY, IDC_NAME_LABEL3}) {
            Control(id)->show();
        }
        Control(IDC_ALARM_PICTURE)->setVisible(m_alarm.soundingChannel != 0);
    }
    m_stripSwitching = false;
}

// Mode 0 returns 1 without acting. Mode 1 releases the reserved edge and returns 2. Mode 2 docks
// and returns 3. Any other mode returns 0.
int CDvrMainDlg::SetTaskbarMode(int mode) {
    switch (mode) {
        case 0:
            return 1;
        case 1:
            platform::ReserveRightEdge(this, 0);
            return 2;
        case 2: {
            // The strip stands at the right edge of the screen, the full 603 pixels high.
            const QScreen* screen = QApplication::primaryScreen();
            // A fixed area stands in when there is no primary screen.
            const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 1024);
            // area.right() is the last column, so adding 1 aligns the strip's right side with the
            // screen's edge. Example: an area from 0 to 1919 puts x at 1920 minus the strip width.
            setGeometry(area.right() + 1 - kDockedStripWidth, area.top(), kDockedStripWidth,
                        kMainLayoutHeight);
            platform::ReserveRightEdge(this, kDockedStripWidth);
            raise();
            return 3;
        }
        default:
            return 0;
    }
}

void CDvrMainDlg::CenterOnScreen(int width, int height) {
    resize(width, height);
    if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Example: a 1920 by 1040 area at 0,0 and a width of 800 give x = 960 - 400 = 560.
        move(area.left() + area.width() / 2 - width / 2,
             area.top() + area.height() / 2 - height / 2);
    }
    raise();
}

// Starts or stops channel rotation. Starting enlarges the first channel with its camera on unless
// one is already enlarged, then rotation begins from the selected channel. Stopping kills the
// timer and calls ShowPanelControls, which leaves the enlargement for the split view.
void CDvrMainDlg::OnRotation() {
    if (Refused(Command::Rotation)) {
        return;
    }
    auto firstCameraOn = [this] {
        for (int ch = 1; ch <= kChannels; ++ch) {
            if (m_channels.cameraOn[ch]) {
                return ch;
            }
        }
        // 0 when no camera is on.
        return 0;
    };
    if (!m_screen.rotationOn) {
        bool anyEnlarged = false;
        for (int ch = 1; ch <= kChannels; ++ch) {
            anyEnlarged = anyEnlarged || m_screen.enlarged[ch];
        }
        if (!anyEnlarged) {
            m_screen.selectedChannel = firstCameraOn();
            ShowPanelControls();
        }
        m_screen.rotationChannel = m_screen.selectedChannel;
        std::string text = platform::Strings::Get(IDS_ROTATION_EVERY);
        text += " ";
        text += std::to_string(m_options.rotationSeconds);
        text += " ";
        text += platform::Strings::Get(IDS_ROTATION_SECONDS);
        platform::ShowMessageBox(this, text, platform::Strings::Get(IDS_CIRCULATION),
                                 platform::MB_OK, platform::MB_ICONINFORMATION);
        m_screen.rotationOn = 1;
        // Each firing reaches RotateChannel through OnTimer until OnRotation kills the timer.
        m_timers->Set(IDT_ROTATION, SecondsToMs(m_options.rotationSeconds));
        LogEvent(kEventSystem, 0, platform::Strings::Get(IDS_ROTATION_START_LOG));
        return;
    }
    m_timers->Kill(IDT_ROTATION);
    m_screen.rotationOn = 0;
    m_screen.selectedChannel = firstCameraOn();
    ShowPanelControls();
    LogEvent(kEventSystem, 0, platform::Strings::Get(IDS_ROTATION_STOP_LOG));
}

void CDvrMainDlg::RotateChannel() {
    // The int flags are copied as bools for RotationStep, which also receives m_screen.
    PerChannel<bool> cameraOn{};
    for (int ch = 1; ch <= kChannels; ++ch) {
        cameraOn[ch] = m_channels.cameraOn[ch] != 0;
    }
    // A zero from RotationStep means there is no channel to move to, and the view is left as it
    // is.
    if (const int next = RotationStep(m_screen, cameraOn); next != 0) {
        LayoutChannelWindows(next);
        ShowChannelButtons(next);
        // The name over the big picture follows the channel shown, as an enlargement's does.
        ShowNameLabels();
    }
}

}  // namespace dvr
