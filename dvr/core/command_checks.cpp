/*
 * Decides which refusal, if any, the main window shows before a command acts. TakeCommandState
 * copies the selected channel's flags and the counts over all channels out of the window's state
 * into a CommandState. CheckCommand walks that command's ordered list of conditions and returns
 * the refusal of the first one that holds. RefusalText and ShowRefusal turn that refusal into its
 * text and its box. The shared refusals below serve many commands, Box builds a command's own
 * message, and Ignored ends a command without any box.
 */
#include "dvr/core/command_checks.h"

#include <initializer_list>

#include "dvr/core/string_ids.h"
#include "platform/message_box.h"
#include "platform/strings.h"

namespace dvr {

namespace {

using platform::MB_ICONERROR;
using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;

// Refusals shared by several commands. The kind is what RefusalText and ShowRefusal branch on:
// RecordDirMessage gets the root appended, Ignored gets no text, and every other kind is shown as
// it stands.
constexpr Refusal kLocked{RefusalKind::LockedMessage, IDS_LOCKED, IDS_LOCKED_CAPTION,
                          MB_ICONEXCLAMATION};
constexpr Refusal kNotConnected{RefusalKind::CameraNotConnected, IDS_CAMERA_NOT_CONNECTED,
                                IDS_CONNECT, MB_ICONINFORMATION};
constexpr Refusal kCameraOff{RefusalKind::CameraOff, IDS_FIRST_TURN_ON_CAMERA, IDS_STATUS,
                             MB_ICONINFORMATION};
constexpr Refusal kEnlarged{RefusalKind::Enlarged, IDS_ENLARGED, IDS_STATUS, MB_ICONINFORMATION};
constexpr Refusal kNoChannel{RefusalKind::NoChannel, IDS_NO_CHANNEL, IDS_STATUS, MB_ICONERROR};
constexpr Refusal kRecordDir{RefusalKind::RecordDirMessage, IDS_SET_RECORD_DIR,
                             IDS_RECORD_DIR_CAPTION, MB_ICONINFORMATION};
// The zero ids and icon are never looked up, because RefusalText and ShowRefusal return before
// reading them for Ignored.
constexpr Refusal kIgnored{RefusalKind::Ignored, 0, 0, 0};
constexpr Refusal kRotationOn{RefusalKind::Message, IDS_ROTATION_ON, IDS_ROTATION_INTERVALS,
                              MB_ICONINFORMATION};

// Always of kind Message, so RefusalText shows its text with nothing appended.
constexpr Refusal Box(int text, int caption, int icon) {
    return Refusal{RefusalKind::Message, text, caption, icon};
}

// Every condition in a list is evaluated when the list is built, so the order decides only which
// refusal wins, not which conditions are computed.
struct Check {
    bool fails;
    Refusal refusal;
};

// The checks of one command in its order; the first that fails is the answer.
std::optional<Refusal> First(std::initializer_list<Check> checks) {
    // An empty list, or one in which no check holds, gives nullopt, meaning the command may go on.
    for (const Check& check : checks) {
        if (check.fails) {
            return check.refusal;
        }
    }
    return std::nullopt;
}

std::optional<Refusal> LockOnly(const CommandState& st) {
    return First({{st.locked, kLocked}});
}

// Menu commands that start recording or motion detection go straight to the recording code,
// so they need the record root check that the buttons make themselves.
std::optional<Refusal> LockThenRoot(const CommandState& st, bool starts) {
    // The lock wins over a missing root. With starts false, an empty root never refuses; for
    // example PopupRecord on a recording channel is a stop, and it passes without a root.
    return First({{st.locked, kLocked}, {starts && st.recordRootEmpty, kRecordDir}});
}

}  // namespace

std::optional<Refusal> CheckCommand(Command command, const CommandState& state) {
    // A copy, so that clearing the channel flags below leaves the caller's state untouched.
    CommandState st = state;
    const bool channelValid = st.selectedChannel >= 1 && st.selectedChannel <= kChannels;
    // For a channel outside 1..kChannels, such as 0 or 5, this makes noFrame and cameraOff both
    // true and every busy flag false, whatever the caller passed in.
    if (!channelValid) {
        // No frame is ever seen on channel 0, and it has no camera.
        st.frameSeen = st.cameraOn = st.recording = st.motionOn = st.motionDuringRecording = false;
    }
    const bool noFrame = !st.frameSeen;
    const bool cameraOff = !st.cameraOn;

    switch (command) {
        // The quiet case comes before the enlarged and already-on boxes, so all-cameras-on skips
        // channels that are already on without a box. With no valid channel, cameraOn has been
        // cleared, so the already-on check passes and the no-channel box comes last.
        case Command::CameraOn:
            return First({
                {st.locked, kLocked},
                {st.quietCameraOn && st.cameraOn, kIgnored},
                {st.anyEnlarged, kEnlarged},
                {st.cameraOn, Box(IDS_CAMERA_ALREADY_ON, IDS_STATUS, MB_ICONERROR)},
                {!channelValid, kNoChannel},
            });
        // Here a missing frame is reported before the lock, so a locked window whose selected
        // camera is disconnected shows the connection box.
        case Command::CameraOff:
            // OFF asks about the frame only for a real channel, so that OFF without a
            // selection reaches the no-channel message as ON does.
            return First({
                {channelValid && noFrame, kNotConnected},
                {st.locked, kLocked},
                {st.anyEnlarged, kEnlarged},
                {!channelValid, kNoChannel},
                {cameraOff, Box(IDS_CAMERA_ALREADY_OFF, IDS_STATUS, MB_ICONERROR)},
                {st.motionDuringRecording,
                 Box(IDS_MOTION_DURING_RECORDING_ON, IDS_CONNECT, MB_ICONINFORMATION)},
                {st.motionOn, Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONERROR)},
                {st.recording, Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONERROR)},
            });
        // Frame first, then lock. With no valid channel, frameSeen was cleared, so SETUP answers
        // with the not-connected box. Any one of the three channel functions refuses.
        case Command::CameraSetup:
            return First({
                {noFrame, kNotConnected},
                {st.locked, kLocked},
                {cameraOff, kCameraOff},
                {st.recording || st.motionOn || st.motionDuringRecording,
                 Box(IDS_STOP_CHANNEL_FUNCTIONS, IDS_STATUS, MB_ICONINFORMATION)},
                {st.anyEnlarged, kEnlarged},
            });
        // The lock comes before the frame, and the record root is checked last, so a channel busy
        // with motion detection reports that first.
        case Command::Record:
            return First({
                {st.locked, kLocked},
                {noFrame, kNotConnected},
                {cameraOff, kCameraOff},
                {st.motionDuringRecording,
                 Box(IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
                {st.motionOn, Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONINFORMATION)},
                {st.recordRootEmpty, kRecordDir},
            });
        // Recording alone refuses. Recording together with motion detection on does not reach that
        // box and passes on to the root check.
        case Command::Motion:
            return First({
                {noFrame, kNotConnected},
                {st.locked, kLocked},
                {cameraOff, kCameraOff},
                {st.motionDuringRecording,
                 Box(IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
                {st.recording && !st.motionOn,
                 Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
                {st.recordRootEmpty, kRecordDir},
            });
        // Trace with recording and combined mode both on: starts is false, so there is no root
        // check, no condition holds, and the command goes on. Combined mode on without recording
        // is Ignored. Recording without combined mode gets the recording box.
        case Command::RecordMotion: {
            const bool starts = !st.recording && !st.motionDuringRecording;
            return First({
                {st.locked, kLocked},
                {noFrame, kNotConnected},
                {cameraOff, kCameraOff},
                {st.motionOn && !st.motionDuringRecording,
                 Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONINFORMATION)},
                {starts && st.recordRootEmpty, kRecordDir},
                {!st.recording && st.motionDuringRecording, kIgnored},
                {st.recording && !st.motionDuringRecording,
                 Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
            });
        }
        // Any press during a strip switch ends silently. Otherwise rotation is checked before
        // enlargement.
        case Command::Small:
            return First({
                {st.stripSwitching, kIgnored},
                {st.rotationOn, kRotationOn},
                {st.anyEnlarged, kEnlarged},
            });
        case Command::Large:
            return First({{st.stripSwitching, kIgnored}});
        // Pressing Lock while already locked ends without a box.
        case Command::Lock:
            return First({{st.locked, kIgnored}});
        // camerasOn counts every channel, not only the selected one, so one camera on refuses even
        // when that camera is the selected one.
        case Command::Rotation:
            return First({
                {st.locked, kLocked},
                {st.camerasOn < 2, Box(IDS_ROTATION_NEEDS_TWO, IDS_CIRCLE, MB_ICONINFORMATION)},
            });
        case Command::TrayButton:
            return First({{st.rotationOn, kRotationOn}});
        case Command::PanelControls:
            return First({
                {noFrame, kNotConnected},
                {cameraOff, kCameraOff},
                {st.locked, kLocked},
            });
        // These commands are refused only by the lock.
        case Command::Admin:
        case Command::Exit:
        case Command::Panel:
        case Command::AlarmSetup:
        case Command::EventLog:
        case Command::Player:
        case Command::PopupCameraToggle:
        case Command::PopupCameraOn:
        case Command::PopupMotion:  // goes on to MOTION, which checks the rest
        case Command::PopupEnlarge:
        case Command::PopupCameraSetup:
        case Command::PopupStopRecordAll:
        case Command::PopupStopMotionAll:
        case Command::PopupRecordStart2:
        case Command::PopupFullScreen:
        case Command::PopupNormalScreen:
        case Command::PopupRecordMotionAllStop:
            return LockOnly(st);
        // PopupRecord stops a recording channel and starts an idle one, so the root matters only
        // when st.recording is false.
        case Command::PopupRecord:
            return LockThenRoot(st, !st.recording);
        // Each of these starts something, so an empty root always refuses once the lock is clear.
        case Command::PopupRecordStart:
        case Command::PopupRecordAll:
        case Command::PopupMotionAll:
        case Command::PopupRecordMotionAllStart:
            return LockThenRoot(st, true);
        // Never refused, not even while locked.
        case Command::Channel:
        case Command::Unlock:
        case Command::Help:
            return std::nullopt;
    }
    // Reached only for a value outside the enumerators handled above.
    return std::nullopt;
}

// The channel arrays are read at indexes 1..kChannels, and any non-zero value counts as true.
// quietCameraOn and stripSwitching are not set here and stay false.
CommandState TakeCommandState(const ChannelState& channels, const ScreenMode& screen,
                              const SystemLock& lock, const StoragePaths& paths) {
    CommandState st;
    const int s = screen.selectedChannel;
    st.selectedChannel = s;
    // Without a valid selection the per-channel flags keep their false defaults.
    if (s >= 1 && s <= kChannels) {
        st.frameSeen = channels.frameSeen[s] != 0;
        st.cameraOn = channels.cameraOn[s] != 0;
        st.recording = channels.recording[s] != 0;
        st.motionOn = channels.motionOn[s] != 0;
        st.motionDuringRecording = channels.motionDuringRecording[s] != 0;
    }
    // Summed over every channel whatever the selection, so anyEnlarged and camerasOn hold even
    // when no channel is selected.
    for (int ch = 1; ch <= kChannels; ++ch) {
        st.anyEnlarged = st.anyEnlarged || screen.enlarged[ch] != 0;
        st.camerasOn += channels.cameraOn[ch] != 0 ? 1 : 0;
    }
    st.locked = lock.locked != 0;
    st.recordRootEmpty = paths.recordRoot.empty();
    st.rotationOn = screen.rotationOn != 0;
    return st;
}

// Ignored gives an empty string. RecordDirMessage appends a colon and the root in single quotes to
// the looked-up text.
std::string RefusalText(const Refusal& refusal, const std::string& recordRoot) {
    if (refusal.kind == RefusalKind::Ignored) {
        return {};
    }
    std::string text = platform::Strings::Get(refusal.textId);
    if (refusal.kind == RefusalKind::RecordDirMessage) {
        text.append(":'").append(recordRoot).append("'");
    }
    return text;
}

// An OK-only box whose caption comes from captionId and whose icon is the refusal's own.
void ShowRefusal(QWidget* owner, const Refusal& refusal, const std::string& recordRoot) {
    if (refusal.kind == RefusalKind::Ignored) {
        return;
    }
    platform::ShowMessageBox(owner, RefusalText(refusal, recordRoot),
                             platform::Strings::Get(refusal.captionId), platform::MB_OK,
                             refusal.icon);
}

}  // namespace dvr
