// The refusal checks of the main window's commands, kept apart from the handlers so that the
// order in which each command checks can be read and tested in one place. Every handler asks
// CheckCommand first; a refusal shows its box (ShowRefusal) and the command changes nothing.
// The order differs between commands on purpose: users have learnt which message each button
// gives first, so it must not drift when a handler is rewritten.
#pragma once

#include <optional>
#include <string>

#include "dvr/core/main_dialog_state.h"

class QWidget;

namespace dvr {

enum class Command {
    CameraOn,       // ON
    CameraOff,      // OFF
    Channel,        // CH1-CH4
    CameraSetup,    // SETUP
    Record,         // SAVE
    Motion,         // MOTION
    RecordMotion,   // SAVEMOTION: motion detection during recording
    Small,          // SMALL: into the docked strip
    Large,          // Large: out of the docked strip
    Admin,          // Admin
    Lock,           // Lock
    Unlock,         // Warn
    Exit,           // Exit
    Panel,          // Panel: side panel shown or hidden
    Rotation,       // Rot
    AlarmSetup,     // Alarm: the settings program
    EventLog,       // Log
    Player,         // Med
    TrayButton,     // tray
    Help,           // HELP and F1
    PanelControls,  // enlarge or un-enlarge the selected channel (double click, pop-up menu)
    // The channel pop-up menu.
    PopupCameraToggle,
    PopupCameraOn,  // all cameras on
    PopupRecord,
    PopupMotion,
    PopupEnlarge,
    PopupCameraSetup,
    PopupRecordAll,
    PopupMotionAll,
    PopupStopRecordAll,
    PopupStopMotionAll,
    PopupRecordStart,   // motion detection during recording on the selected channel
    PopupRecordStart2,  // ... and off
    PopupFullScreen,
    PopupNormalScreen,
    PopupRecordMotionAllStop,
    PopupRecordMotionAllStart,
};

// What the main window's checks read, copied out of its state at the press.
struct CommandState {
    int selectedChannel = 0;  // 1-4, 0 = none
    // Of the selected channel; read as all clear when no channel is selected.
    bool frameSeen = false;
    bool cameraOn = false;
    bool recording = false;
    bool motionOn = false;
    bool motionDuringRecording = false;
    bool locked = false;
    bool anyEnlarged = false;
    bool recordRootEmpty = false;
    bool rotationOn = false;
    int camerasOn = 0;  // channels whose camera is on
    // The all-cameras-on menu item runs ON quietly over channels that are on already.
    bool quietCameraOn = false;
    // A switch into or out of the docked strip is under way.
    bool stripSwitching = false;
};

enum class RefusalKind {
    LockedMessage,       // the system is locked
    CameraNotConnected,  // no frame seen on the selected channel
    CameraOff,           // the selected channel's camera is off
    Enlarged,            // a channel is enlarged
    NoChannel,           // no channel selected
    RecordDirMessage,    // no record root: nothing may record
    Message,             // a box of the command's own
    Ignored,             // the command ends without a box
};

struct Refusal {
    RefusalKind kind = RefusalKind::Message;
    int textId = 0;     // 0 for Ignored
    int captionId = 0;  // 0 for Ignored
    int icon = 0;       // platform::MessageBoxIcon

    friend bool operator==(const Refusal&, const Refusal&) = default;
};

// The first check of the command that fails, or nothing when the command may go on.
std::optional<Refusal> CheckCommand(Command command, const CommandState& state);

// The state the checks read, taken from the main window's members.
CommandState TakeCommandState(const ChannelState& channels, const ScreenMode& screen,
                              const SystemLock& lock, const StoragePaths& paths);

// The text of the refusal's box; the record root message names the root.
std::string RefusalText(const Refusal& refusal, const std::string& recordRoot);

// Shows the refusal's box (nothing for Ignored).
void ShowRefusal(QWidget* owner, const Refusal& refusal, const std::string& recordRoot);

}  // namespace dvr
