// The refusals of the main window's commands: for each command its checks in its own order,
// each shown through the message-box answerer so that the box's text, caption and icon are the
// ones the users know.
#include "dvr/core/command_checks.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "dvr/core/string_ids.h"
#include "platform/message_box.h"
#include "platform/strings.h"
#include "tests/support/test_support.h"

namespace dvr {
namespace {

using platform::MB_ICONERROR;
using platform::MB_ICONEXCLAMATION;
using platform::MB_ICONINFORMATION;

// A state written as words, so that each row reads as the situation it tests:
// s0-s4 selected channel, frame, on, rec, mot, mr (of the selected channel), locked, enl,
// noroot, rot, quiet, switching, cams=N.
CommandState St(const std::string& words) {
    // Every other CommandState default is kept; camerasOn starts at 0 so that only "cams=N" sets
    // it.
    CommandState st;
    st.camerasOn = 0;
    std::istringstream in(words);
    std::string w;
    while (in >> w) {
        // Only s0 to s4 are accepted; as the rows show, s0 means no channel selected.
        if (w.size() == 2 && w[0] == 's' && w[1] >= '0' && w[1] <= '4') {
            st.selectedChannel = w[1] - '0';
        } else if (w == "frame") {
            st.frameSeen = true;
        } else if (w == "on") {
            st.cameraOn = true;
        } else if (w == "rec") {
            st.recording = true;
        } else if (w == "mot") {
            st.motionOn = true;
        } else if (w == "mr") {
            st.motionDuringRecording = true;
        } else if (w == "locked") {
            st.locked = true;
        } else if (w == "enl") {
            st.anyEnlarged = true;
        } else if (w == "noroot") {
            st.recordRootEmpty = true;
        } else if (w == "rot") {
            st.rotationOn = true;
        } else if (w == "quiet") {
            st.quietCameraOn = true;
        } else if (w == "switching") {
            st.stripSwitching = true;
        } else if (w.starts_with("cams=")) {
            st.camerasOn = std::stoi(w.substr(5));
        } else {
            // A misspelt word fails the test rather than silently leaving a flag off.
            ADD_FAILURE() << "unknown state word " << w;
        }
    }
    return st;
}

// Refusals shared by several commands, each with kind, text id, caption id and icon, as the box
// must show them.
constexpr Refusal kLocked{RefusalKind::LockedMessage, IDS_LOCKED, IDS_LOCKED_CAPTION,
                          MB_ICONEXCLAMATION};
constexpr Refusal kNotConnected{RefusalKind::CameraNotConnected, IDS_CAMERA_NOT_CONNECTED,
                                IDS_CONNECT, MB_ICONINFORMATION};
constexpr Refusal kCamOff{RefusalKind::CameraOff, IDS_FIRST_TURN_ON_CAMERA, IDS_STATUS,
                          MB_ICONINFORMATION};
constexpr Refusal kEnlarged{RefusalKind::Enlarged, IDS_ENLARGED, IDS_STATUS, MB_ICONINFORMATION};
constexpr Refusal kNoChannel{RefusalKind::NoChannel, IDS_NO_CHANNEL, IDS_STATUS, MB_ICONERROR};
constexpr Refusal kRootMsg{RefusalKind::RecordDirMessage, IDS_SET_RECORD_DIR,
                           IDS_RECORD_DIR_CAPTION, MB_ICONINFORMATION};
// Ignored has no text, caption or icon and is expected to show no box.
constexpr Refusal kIgnored{RefusalKind::Ignored, 0, 0, 0};
// Builds a plain Message refusal for texts that appear in only a few rows.
constexpr Refusal Box(int text, int caption, int icon) {
    return {RefusalKind::Message, text, caption, icon};
}
// A row expecting nullopt means that the command passes every check.
const std::optional<Refusal> kGoesOn = std::nullopt;

// Every command in commands must give expected in state.
struct Row {
    std::vector<Command> commands;
    std::string state;
    std::optional<Refusal> expected;
};

// Built once on the first call and kept for the program's life. Each command's rows follow its
// check order, and a row's state also meets the conditions of later checks, so only the earliest
// failing check may be reported. For example, CameraOn in "s1 frame on locked enl quiet" gives the
// lock refusal; without "locked" the quiet item is Ignored; without "on" it is the enlargement.
const std::vector<Row>& Table() {
    using C = Command;
    static const std::vector<Row> rows = {
        // ON: lock, quiet menu item on a running camera, enlargement, already on, no channel.
        {{C::CameraOn}, "s1 frame on locked enl quiet", kLocked},
        {{C::CameraOn}, "s1 frame on quiet enl", kIgnored},
        {{C::CameraOn}, "s1 frame quiet enl", kEnlarged},
        {{C::CameraOn}, "s1 frame on enl", kEnlarged},
        {{C::CameraOn}, "s1 frame on", Box(IDS_CAMERA_ALREADY_ON, IDS_STATUS, MB_ICONERROR)},
        {{C::CameraOn}, "s0", kNoChannel},
        {{C::CameraOn}, "s0 locked", kLocked},
        {{C::CameraOn}, "s2 noroot", kGoesOn},  // no frame is needed to switch on
        // OFF: frame, lock, enlargement, no channel, already off, combined mode, motion, record.
        {{C::CameraOff}, "s1 on locked enl", kNotConnected},
        {{C::CameraOff}, "s1 frame on locked enl", kLocked},
        {{C::CameraOff}, "s1 frame on enl rec", kEnlarged},
        {{C::CameraOff}, "s0", kNoChannel},
        {{C::CameraOff}, "s0 enl", kEnlarged},
        {{C::CameraOff}, "s1 frame", Box(IDS_CAMERA_ALREADY_OFF, IDS_STATUS, MB_ICONERROR)},
        {{C::CameraOff},
         "s1 frame on mr mot rec",
         Box(IDS_MOTION_DURING_RECORDING_ON, IDS_CONNECT, MB_ICONINFORMATION)},
        {{C::CameraOff}, "s1 frame on mot rec", Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONERROR)},
        {{C::CameraOff}, "s1 frame on rec", Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONERROR)},
        {{C::CameraOff}, "s4 frame on noroot", kGoesOn},
        // SETUP: frame, lock, camera off, busy channel, enlargement.
        {{C::CameraSetup}, "s0 locked", kNotConnected},
        {{C::CameraSetup}, "s1 on locked", kNotConnected},
        {{C::CameraSetup}, "s1 frame locked", kLocked},
        {{C::CameraSetup}, "s1 frame rec enl", kCamOff},
        {{C::CameraSetup},
         "s1 frame on rec enl",
         Box(IDS_STOP_CHANNEL_FUNCTIONS, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::CameraSetup},
         "s1 frame on mot",
         Box(IDS_STOP_CHANNEL_FUNCTIONS, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::CameraSetup},
         "s1 frame on mr",
         Box(IDS_STOP_CHANNEL_FUNCTIONS, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::CameraSetup}, "s1 frame on enl", kEnlarged},
        {{C::CameraSetup}, "s1 frame on noroot", kGoesOn},
        // SAVE: lock, frame, camera off, combined mode, motion, record root.
        {{C::Record}, "s1 locked", kLocked},
        {{C::Record}, "s0", kNotConnected},
        {{C::Record}, "s1 on", kNotConnected},
        {{C::Record}, "s1 frame mr", kCamOff},
        {{C::Record},
         "s1 frame on mr mot noroot",
         Box(IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::Record}, "s1 frame on mot noroot", Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::Record}, "s1 frame on noroot", kRootMsg},
        {{C::Record}, "s1 frame on rec noroot", kRootMsg},
        {{C::Record}, "s1 frame on rec enl", kGoesOn},
        // MOTION: frame, lock, camera off, combined mode, recording, record root.
        {{C::Motion}, "s1 locked", kNotConnected},
        {{C::Motion}, "s0 locked", kNotConnected},
        {{C::Motion}, "s1 frame locked", kLocked},
        {{C::Motion}, "s1 frame mr", kCamOff},
        {{C::Motion},
         "s1 frame on mr mot rec",
         Box(IDS_MOTION_DURING_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::Motion},
         "s1 frame on rec noroot",
         Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::Motion}, "s1 frame on noroot", kRootMsg},
        {{C::Motion}, "s1 frame on mot", kGoesOn},
        // SAVEMOTION: lock, frame, camera off, plain motion, root (start only), mode without
        // recording, recording without the mode.
        {{C::RecordMotion}, "s1 locked", kLocked},
        {{C::RecordMotion}, "s0", kNotConnected},
        {{C::RecordMotion}, "s1 frame mot", kCamOff},
        {{C::RecordMotion},
         "s1 frame on mot rec noroot",
         Box(IDS_MOTION_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::RecordMotion}, "s1 frame on noroot", kRootMsg},
        {{C::RecordMotion}, "s1 frame on mr", kIgnored},
        {{C::RecordMotion},
         "s1 frame on rec",
         Box(IDS_RECORDING_ON, IDS_STATUS, MB_ICONINFORMATION)},
        {{C::RecordMotion}, "s1 frame on rec mot mr noroot", kGoesOn},  // stopping needs no root
        {{C::RecordMotion}, "s1 frame on", kGoesOn},
        // SMALL and Large: a switch under way, rotation, enlargement; no lock check.
        {{C::Small, C::Large}, "switching rot enl locked", kIgnored},
        {{C::Small},
         "rot enl locked",
         Box(IDS_ROTATION_ON, IDS_ROTATION_INTERVALS, MB_ICONINFORMATION)},
        {{C::Small}, "enl locked", kEnlarged},
        {{C::Small}, "locked", kGoesOn},
        {{C::Large}, "rot enl locked", kGoesOn},
        // Rot: lock, fewer than two cameras on (also when stopping).
        {{C::Rotation}, "locked cams=0", kLocked},
        {{C::Rotation}, "cams=1 rot", Box(IDS_ROTATION_NEEDS_TWO, IDS_CIRCLE, MB_ICONINFORMATION)},
        {{C::Rotation}, "cams=2", kGoesOn},
        // The tray button minds only the rotation.
        {{C::TrayButton},
         "rot locked",
         Box(IDS_ROTATION_ON, IDS_ROTATION_INTERVALS, MB_ICONINFORMATION)},
        // Lock when locked does nothing.
        {{C::Lock}, "locked", kIgnored},
        {{C::Lock}, "", kGoesOn},
        // Enlarging the selected channel: frame, camera off, then lock.
        {{C::PanelControls}, "s0 locked", kNotConnected},
        {{C::PanelControls}, "s1 locked", kNotConnected},
        {{C::PanelControls}, "s1 frame locked", kCamOff},
        {{C::PanelControls}, "s1 frame on locked", kLocked},
        {{C::PanelControls}, "s1 frame on rot enl", kGoesOn},
        // What works while locked.
        {{C::Channel, C::Unlock, C::TrayButton, C::Help, C::Large},
         "s1 frame on locked noroot",
         kGoesOn},
        // Commands that check the lock alone.
        {{C::Admin, C::Exit, C::Panel, C::AlarmSetup, C::EventLog, C::Player, C::PopupCameraToggle,
          C::PopupCameraOn, C::PopupMotion, C::PopupEnlarge, C::PopupCameraSetup,
          C::PopupStopRecordAll, C::PopupStopMotionAll, C::PopupRecordStart2, C::PopupFullScreen,
          C::PopupNormalScreen, C::PopupRecordMotionAllStop},
         "s1 frame on locked noroot",
         kLocked},
        {{C::Admin, C::Exit, C::Panel, C::AlarmSetup, C::EventLog, C::Player, C::PopupCameraToggle,
          C::PopupCameraOn, C::PopupMotion, C::PopupEnlarge, C::PopupCameraSetup,
          C::PopupStopRecordAll, C::PopupStopMotionAll, C::PopupRecordStart2, C::PopupFullScreen,
          C::PopupNormalScreen, C::PopupRecordMotionAllStop},
         "s0 rot enl noroot",
         kGoesOn},
        // Menu commands that start recording or motion detection: lock, then the root.
        {{C::PopupRecord, C::PopupRecordStart, C::PopupRecordAll, C::PopupMotionAll,
          C::PopupRecordMotionAllStart},
         "s1 frame on locked noroot",
         kLocked},
        {{C::PopupRecord, C::PopupRecordStart, C::PopupRecordAll, C::PopupMotionAll,
          C::PopupRecordMotionAllStart},
         "s1 frame on noroot",
         kRootMsg},
        {{C::PopupRecord}, "s1 frame on rec noroot", kGoesOn},  // stopping needs no root
        {{C::PopupRecord, C::PopupRecordStart, C::PopupRecordAll, C::PopupMotionAll,
          C::PopupRecordMotionAllStart},
         "s1 frame on",
         kGoesOn},
    };
    return rows;
}

// Names the kind for failure messages; "?" covers a value outside the listed enumerators.
const char* KindName(RefusalKind kind) {
    switch (kind) {
        case RefusalKind::LockedMessage:
            return "LockedMessage";
        case RefusalKind::CameraNotConnected:
            return "CameraNotConnected";
        case RefusalKind::CameraOff:
            return "CameraOff";
        case RefusalKind::Enlarged:
            return "Enlarged";
        case RefusalKind::NoChannel:
            return "NoChannel";
        case RefusalKind::RecordDirMessage:
            return "RecordDirMessage";
        case RefusalKind::Message:
            return "Message";
        case RefusalKind::Ignored:
            return "Ignored";
    }
    return "?";
}

// Puts kind, ids and icon into one string, so a mismatch prints both refusals in full; no refusal
// reads "goes on".
std::string Describe(const std::optional<Refusal>& r) {
    if (!r) {
        return "goes on";
    }
    return std::string(KindName(r->kind)) + " " + std::to_string(r->textId) + "/" +
           std::to_string(r->captionId) + " icon " + std::to_string(r->icon);
}

TEST(CommandChecks, EachCommandRefusesInItsOwnOrder) {
    testing_support::ScopedEnglishTexts english;
    const std::string root = "/srv/records";
    std::vector<platform::MessageBoxCall> boxes;
    // Collects each message box call and answers OK, so every box the refusal shows can be checked
    // afterwards.
    platform::ScopedMessageBoxAnswerer answerer([&boxes](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return platform::IDOK;
    });

    for (const Row& row : Table()) {
        for (Command command : row.commands) {
            // The trace names the command by its number along with the state, since one row can
            // hold many commands.
            SCOPED_TRACE("command " + std::to_string(static_cast<int>(command)) + " state '" +
                         row.state + "'");
            const std::optional<Refusal> got = CheckCommand(command, St(row.state));
            // ASSERT ends the test at the first wrong refusal, before any box is looked at.
            ASSERT_EQ(Describe(got), Describe(row.expected));

            // The box the user sees, as the answerer records it.
            boxes.clear();
            if (got) {
                ShowRefusal(nullptr, *got, root);
            }
            // No refusal and an Ignored refusal must both show no box.
            if (!got || got->kind == RefusalKind::Ignored) {
                EXPECT_TRUE(boxes.empty());
                continue;
            }
            ASSERT_EQ(boxes.size(), 1u);
            std::string text = platform::Strings::Get(got->textId);
            // The record-directory message has the root appended after a colon in single quotes,
            // e.g. ":'/srv/records'".
            if (got->kind == RefusalKind::RecordDirMessage) {
                text.append(":'").append(root).append("'");
            }
            EXPECT_EQ(boxes[0].text, text);
            EXPECT_EQ(boxes[0].caption, platform::Strings::Get(got->captionId));
            // A caption id must resolve to a text that is not empty.
            EXPECT_FALSE(boxes[0].caption.empty());
            EXPECT_EQ(boxes[0].icon, got->icon);
            // Every refusal box offers only an OK button.
            EXPECT_EQ(boxes[0].buttons, platform::MB_OK);
        }
    }
}

TEST(CommandChecks, SharedRefusalsShowTheirKnownTexts) {
    testing_support::ScopedEnglishTexts english;
    std::vector<platform::MessageBoxCall> boxes;
    platform::ScopedMessageBoxAnswerer answerer([&boxes](const platform::MessageBoxCall& call) {
        boxes.push_back(call);
        return platform::IDOK;
    });
    // An empty root is passed here, so the directory message ends with empty quotes.
    ShowRefusal(nullptr, *CheckCommand(Command::Record, St("s1 frame on noroot")), "");
    ShowRefusal(nullptr, *CheckCommand(Command::Admin, St("locked")), "");
    ShowRefusal(nullptr, *CheckCommand(Command::CameraOff, St("s0")), "");
    ASSERT_EQ(boxes.size(), 3u);
    // The root was rejected, so the message names an empty root.
    EXPECT_EQ(boxes[0].text,
              "Set the default recording directory.\n\nCurrently set default recording "
              "directory :''");
    EXPECT_EQ(boxes[0].caption, "recording directory ");
    EXPECT_EQ(boxes[1].text, "The VEXO DVR server is locked, so you cannot change functions. ");
    EXPECT_EQ(boxes[1].caption, "Program locking.");
    EXPECT_EQ(boxes[2].text, "Please select channel number.");
    EXPECT_EQ(boxes[2].caption, "status");
}

TEST(CommandChecks, StateIsTakenFromTheSelectedChannel) {
    ChannelState channels;
    ScreenMode screen;
    SystemLock lock;
    StoragePaths paths;
    // Flags are set on channels 1, 2 and 4, but only channel 2 is selected. Per-channel flags must
    // come from channel 2 alone. anyEnlarged and camerasOn summarise all channels: channel 4's
    // enlargement counts, and channels 2 and 4 make two cameras on.
    channels.frameSeen[2] = 1;
    channels.cameraOn[2] = 1;
    channels.motionDuringRecording[2] = 1;
    channels.cameraOn[4] = 1;
    channels.recording[1] = 1;
    screen.enlarged[4] = 1;
    screen.selectedChannel = 2;

    CommandState st = TakeCommandState(channels, screen, lock, paths);
    EXPECT_EQ(st.selectedChannel, 2);
    EXPECT_TRUE(st.frameSeen && st.cameraOn && st.motionDuringRecording);
    EXPECT_FALSE(st.recording || st.motionOn || st.locked || st.rotationOn);
    EXPECT_TRUE(st.anyEnlarged);
    // The default paths have an empty record root.
    EXPECT_TRUE(st.recordRootEmpty);
    EXPECT_EQ(st.camerasOn, 2);

    // Nothing selected: no channel's flags leak in.
    screen.selectedChannel = 0;
    // The lock and the record root do not depend on any channel, so they come through with no
    // channel selected.
    lock.locked = 1;
    paths.recordRoot = "/srv/records";
    st = TakeCommandState(channels, screen, lock, paths);
    EXPECT_FALSE(st.frameSeen || st.cameraOn || st.recording || st.motionDuringRecording);
    EXPECT_TRUE(st.locked);
    EXPECT_FALSE(st.recordRootEmpty);
}

}  // namespace
}  // namespace dvr
