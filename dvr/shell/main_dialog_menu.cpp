// The pop-up menu of a channel pane and its commands.
#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QThread>

#include "dvr/core/context_menu.h"
#include "dvr/core/string_ids.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// One of the commands for all channels: its question, which channels it acts on and what it
// does with each.
struct AllChannelCommand {
    // Menu id handed on by OnMenuCommand's default branch. It is both the lookup key in
    // FindAllChannelCommand and the case chosen in OnAllChannelCommand's switch. An entry without
    // a matching case still selects each qualifying channel, shows its buttons and pauses, but
    // does nothing else to it.
    int id;
    // Passed to Refused once, before the question is asked, so a refusal stops the whole command
    // rather than each channel.
    Command command;
    // String ids of the yes/no box's text (question) and title (caption). Any answer but yes ends
    // the command before any channel is touched.
    int question;
    int caption;
    // Tested against each channel's activity, in order from 1 to kChannels. A channel it rejects
    // is neither selected nor acted on.
    bool (*qualifies)(const ChannelActivity& c);
    bool pauses;  // waits after each channel, so that the cameras' work does not start at once
    bool stops;   // a running schedule is asked about once, for the first channel
};

// Every entry requires the camera to be on. The start entries skip channels that are already
// recording or detecting motion, and the stop entries pick channels in the matching state.
// MOTION_ALL is the only entry that does not pause between channels.
const AllChannelCommand kAllChannelCommands[] = {
    {ID_POPUP_RECORD_ALL, Command::PopupRecordAll, IDS_ASK_RECORD_ALL, IDS_MENU_RECORD_ALL,
     [](const ChannelActivity& c) { return c.cameraOn && !c.recording && !c.motion; }, true, false},
    {ID_POPUP_STOP_RECORD_ALL, Command::PopupStopRecordAll, IDS_ASK_STOP_RECORD_ALL,
     IDS_MENU_STOP_RECORD_ALL,
     [](const ChannelActivity& c) {
         // A channel with motionDuringRecording set is left out here; RECORD_MOTION_ALL_STOP is
         // the entry that picks such channels.
         return c.cameraOn && c.recording && !c.motion && !c.motionDuringRecording;
     },
     true, true},
    {ID_POPUP_MOTION_ALL, Command::PopupMotionAll, IDS_ASK_MOTION_ALL, IDS_MENU_MOTION_ALL,
     [](const ChannelActivity& c) { return c.cameraOn && !c.recording && !c.motion; }, false,
     false},
    {ID_POPUP_STOP_MOTION_ALL, Command::PopupStopMotionAll, IDS_ASK_STOP_MOTION_ALL,
     IDS_MENU_STOP_MOTION_ALL,
     [](const ChannelActivity& c) { return c.cameraOn && c.motion && !c.motionDuringRecording; },
     true, true},
    {ID_POPUP_RECORD_MOTION_ALL_START, Command::PopupRecordMotionAllStart, IDS_ASK_MR_ALL_START,
     IDS_MENU_RECORD_MOTION_ALL_START,
     [](const ChannelActivity& c) {
         // Stricter than RECORD_ALL: a channel that already has motionDuringRecording set is
         // skipped as well.
         return c.cameraOn && !c.recording && !c.motion && !c.motionDuringRecording;
     },
     true, false},
    {ID_POPUP_RECORD_MOTION_ALL_STOP, Command::PopupRecordMotionAllStop, IDS_ASK_MR_ALL_STOP,
     IDS_MENU_RECORD_MOTION_ALL_STOP,
     [](const ChannelActivity& c) { return c.cameraOn && c.motionDuringRecording; }, true, true},
};

// Linear search of the table. It returns nullptr for an id that is not in it, and
// OnAllChannelCommand then does nothing, so unknown menu ids are ignored.
const AllChannelCommand* FindAllChannelCommand(int id) {
    for (const AllChannelCommand& command : kAllChannelCommands) {
        if (command.id == id) {
            return &command;
        }
    }
    return nullptr;
}

}  // namespace

// Channel numbers outside 1..kChannels are ignored before any state is read, because every
// per-channel array is indexed by the channel. The state snapshot feeds BuildChannelMenu, the menu
// is shown modally at globalPosition, and the chosen id is dispatched.
void CDvrMainDlg::ShowChannelMenu(int channel, const QPoint& globalPosition) {
    if (channel < 1 || channel > kChannels) {
        return;
    }
    // Called before the menu opens. The handlers below read m_screen.selectedChannel, not the
    // channel argument.
    OnChannel(channel);
    MenuState state;
    state.channel = channel;
    state.channelName = m_channels.name[channel];
    state.deviceName = m_captureGraph.OrderedName(channel);
    state.resolution = m_options.channel[channel].resolution;
    state.displayRate = m_options.channel[channel].displayRate;
    state.recordRate = m_options.channel[channel].recordRate;
    state.frameSeen = m_channels.frameSeen[channel];
    state.devicePresent = m_channels.devicePresent[channel];
    state.cameraOn = m_channels.cameraOn[channel];
    state.recording = m_channels.recording[channel];
    state.motionOn = m_channels.motionOn[channel];
    state.motionDuringRecording = m_channels.motionDuringRecording[channel];
    state.dockedStrip = m_screen.dockedStrip;
    state.fullScreen = m_fullScreenChannel != 0;
    state.channelEnlarged = m_screen.enlarged[channel];
    // anyEnlarged and camerasOn cover all channels, not just this one, and they build on
    // MenuState's initial values.
    for (int ch = 1; ch <= kChannels; ++ch) {
        state.anyEnlarged = state.anyEnlarged || m_screen.enlarged[ch];
        state.camerasOn += m_channels.cameraOn[ch] ? 1 : 0;
    }
    const std::vector<MenuItem> items = BuildChannelMenu(state);
    // An empty item list means no menu is shown at all.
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
        // The id travels in the action's data, so dispatch does not depend on the item's text or
        // position.
        action->setData(item.id);
        action->setEnabled(item.enabled());
        // Only checked items are made checkable, so unchecked items show no check mark.
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    // exec returns nullptr when the menu is dismissed, and then nothing runs.
    if (QAction* chosen = menu.exec(globalPosition)) {
        OnMenuCommand(chosen->data().toInt());
    }
}

// Ids that are not listed fall to OnAllChannelCommand.
void CDvrMainDlg::OnMenuCommand(int id) {
    switch (id) {
        case ID_POPUP_CAMERA_TOGGLE:
            OnPopupCameraToggle();
            break;
        case ID_POPUP_CAMERA_ON:
            OnPopupCameraOn();
            break;
        case ID_POPUP_RECORD:
            OnPopupRecord();
            break;
        case ID_POPUP_MOTION:
            OnPopupMotion();
            break;
        case ID_POPUP_ENLARGE:
            OnPopupEnlarge();
            break;
        case ID_POPUP_CAMERA_SETUP:
            OnPopupCameraSetup();
            break;
        case ID_POPUP_FULL_SCREEN:
            OnPopupFullScreen();
            break;
        case ID_POPUP_NORMAL_SCREEN:
            OnPopupNormalScreen();
            break;
        case ID_POPUP_RECORD_START:
            OnPopupRecordStart();
            break;
        case ID_POPUP_RECORD_START2:
            OnPopupRecordStart2();
            break;
        default:
            OnAllChannelCommand(id);
            break;
    }
}

void CDvrMainDlg::OnPopupCameraToggle() {
    if (Refused(Command::PopupCameraToggle)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    if (s < 1 || s > kChannels) {
        return;
    }
    if (!m_channels.cameraOn[s]) {
        OnCameraOn();
    } else {
        // Full screen is left first, before the camera it shows is switched off.
        if (m_fullScreenChannel != 0) {
            OnPopupNormalScreen();
        }
        OnCameraOff();
    }
    ShowChannelButtons(s);
}

// Each present channel is selected before OnCameraOn, which takes no channel argument. When the
// loop ends, the last present channel stays selected.
void CDvrMainDlg::OnPopupCameraOn() {
    if (Refused(Command::PopupCameraOn)) {
        return;
    }
    // Channels whose camera is on already pass without a word.
    m_quietCameraOn = true;
    for (int ch = 1; ch <= kChannels; ++ch) {
        if (m_channels.devicePresent[ch]) {
            m_screen.selectedChannel = ch;
            OnCameraOn();
            ShowChannelButtons(ch);
        }
    }
    m_quietCameraOn = false;
}

void CDvrMainDlg::OnPopupRecord() {
    if (Refused(Command::PopupRecord)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    ShowChannelButtons(s);
    // The same BeginRecording(0, s) call serves both to start and to stop. Stopping also requires
    // the user to agree to end the channel's schedule.
    if (!m_channels.recording[s]) {
        WarnScheduleActive(s);
        BeginRecording(0, s);
    } else if (ConfirmStopSchedule(s)) {
        BeginRecording(0, s);
    }
}

void CDvrMainDlg::OnPopupMotion() {
    if (Refused(Command::PopupMotion)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // Turning motion off needs the schedule confirmation; turning it on does not.
    if (m_channels.motionOn[s] && !ConfirmStopSchedule(s)) {
        return;
    }
    OnMotion();
}

void CDvrMainDlg::OnPopupEnlarge() {
    if (Refused(Command::PopupEnlarge)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    ShowPanelControls();
    // Read after ShowPanelControls, so the log line tells whether any channel is enlarged as a
    // result of it.
    bool enlarged = false;
    for (int ch = 1; ch <= kChannels; ++ch) {
        enlarged = enlarged || m_screen.enlarged[ch];
    }
    LogEvent(
        kEventSystem, s,
        platform::Strings::Get(enlarged ? IDS_ENLARGEMENT_START_LOG : IDS_ENLARGEMENT_STOP_LOG));
}

void CDvrMainDlg::OnPopupCameraSetup() {
    if (Refused(Command::PopupCameraSetup)) {
        return;
    }
    // LeaveFullScreen runs only after OnCameraSetup has returned.
    OnCameraSetup();
    LeaveFullScreen();
}

void CDvrMainDlg::OnPopupFullScreen() {
    if (Refused(Command::PopupFullScreen)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    EnterFullScreen(s);
    ShowChannelButtons(s);
    LogEvent(kEventSystem, s, platform::Strings::Get(IDS_FULL_SCREEN_START_LOG));
}

void CDvrMainDlg::OnPopupNormalScreen() {
    if (Refused(Command::PopupNormalScreen)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // Only one branch runs, in this order of precedence: full screen first, then an enlarged
    // selected channel, then the docked strip.
    if (m_fullScreenChannel != 0) {
        LeaveFullScreen();
        ShowChannelButtons(s);
        LogEvent(kEventSystem, s, platform::Strings::Get(IDS_FULL_SCREEN_RELEASE_LOG));
    } else if (s >= 1 && s <= kChannels && m_screen.enlarged[s]) {
        ShowPanelControls();
        ShowChannelButtons(s);
        LogEvent(kEventSystem, s, platform::Strings::Get(IDS_ENLARGEMENT_STOP_LOG));
    } else if (m_screen.dockedStrip) {
        OnLarge();  // the strip's own way back
    }
}

void CDvrMainDlg::OnPopupRecordStart() {
    if (Refused(Command::PopupRecordStart)) {
        return;
    }
    StartRecordMotion(m_screen.selectedChannel);
}

void CDvrMainDlg::OnPopupRecordStart2() {
    if (Refused(Command::PopupRecordStart2)) {
        return;
    }
    const int s = m_screen.selectedChannel;
    // Ending the motion recording of a scheduled channel needs the user's consent.
    if (ConfirmStopSchedule(s)) {
        StopRecordMotion(s);
    }
}

void CDvrMainDlg::OnAllChannelCommand(int id) {
    const AllChannelCommand* command = FindAllChannelCommand(id);
    if (command == nullptr || Refused(command->command)) {
        return;  // a locked system says so once, not once per channel
    }
    if (platform::ShowMessageBox(this, platform::Strings::Get(command->question),
                                 platform::Strings::Get(command->caption), platform::MB_YESNO,
                                 platform::MB_ICONQUESTION) != platform::IDYES) {
        return;
    }
    bool first = true;
    for (int ch = 1; ch <= kChannels; ++ch) {
        // Activities are read again for every channel, so a state changed by the actions on
        // earlier channels is taken into account.
        if (!command->qualifies(ReadChannelActivities(m_channels)[ch])) {
            continue;
        }
        // Selected before acting, because OnMotion takes no channel and ShowChannelButtons
        // reflects the selection.
        m_screen.selectedChannel = ch;
        if (command->stops) {
            // Only the first channel asks about a running schedule; the others end theirs.
            if (first && !ConfirmStopSchedule(ch)) {
                return;
            }
            // Example: a stop-all with channels 2 and 3 recording asks at channel 2. A no ends the
            // command with both still recording; a yes clears each schedule as the loop reaches
            // its channel.
            m_schedule.running[ch] = kNotReserved;
        }
        // Set for every entry, although only the stopping entries read it.
        first = false;
        switch (id) {
            case ID_POPUP_RECORD_ALL:
                WarnScheduleActive(ch);
                BeginRecording(0, ch);
                break;
            case ID_POPUP_STOP_RECORD_ALL:
                BeginRecording(0, ch);
                break;
            case ID_POPUP_MOTION_ALL:
                OnMotion();
                break;
            case ID_POPUP_STOP_MOTION_ALL:
                StopMotionDetection(ch);
                break;
            case ID_POPUP_RECORD_MOTION_ALL_START:
                StartRecordMotion(ch);
                break;
            case ID_POPUP_RECORD_MOTION_ALL_STOP:
                StopRecordMotion(ch);
                break;
            default:
                break;
        }
        ShowChannelButtons(ch);
        // m_shutDown is checked after every pause, because the close can run during it, and no
        // further channel may be touched once shut-down has begun.
        if (command->pauses) {
            Pause(kAllChannelPauseMs);
            if (m_shutDown) {
                return;  // the clock closed the program meanwhile (scheduled exit)
            }
        }
    }
}

}  // namespace dvr
