// The run-time pop-up menu of a channel pane and the main window's key and mouse mapping, as
// plain functions of the state they read: the menu offers only what the channel's state
// allows, so building it from a snapshot keeps the window code to showing and dispatching.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace dvr {

// Menu item identifiers; a command's identifier is its item's.
enum MenuCommandId : int {
    ID_POPUP_TITLE = 0x44f,
    ID_POPUP_CAMERA_TOGGLE = 0x450,
    ID_POPUP_RECORD = 0x451,
    ID_POPUP_MOTION = 0x452,
    ID_POPUP_ENLARGE = 0x453,
    ID_POPUP_CAMERA_SETUP = 0x454,
    ID_POPUP_RECORD_ALL = 0x455,
    ID_POPUP_MOTION_ALL = 0x456,
    ID_POPUP_STOP_RECORD_ALL = 0x457,
    ID_POPUP_STOP_MOTION_ALL = 0x458,
    ID_POPUP_RECORD_START2 = 0x7cf,
    ID_POPUP_RECORD_START = 0x7d0,
    ID_POPUP_FULL_SCREEN = 0x7d1,
    ID_POPUP_DEVICE = 0x7d2,
    ID_POPUP_NORMAL_SCREEN = 0x7d3,
    ID_POPUP_RECORD_MOTION_ALL_STOP = 0x7d5,
    ID_POPUP_RECORD_MOTION_ALL_START = 0x7d6,
    ID_POPUP_CAMERA_ON = 0x7d7,
    ID_POPUP_RESOLUTION = 0x7d8,
    ID_POPUP_RATES = 0x7d9,
};

// What the menu of one channel reads.
struct MenuState {
    int channel = 0;  // 1-4
    std::string channelName;
    std::string deviceName;  // the friendly name of the channel's capture device
    int resolution = 1;      // 2 = 640x480, else 320x240
    int displayRate = 0;
    int recordRate = 0;
    bool frameSeen = false;
    bool devicePresent = false;
    bool cameraOn = false;
    bool recording = false;
    bool motionOn = false;
    bool motionDuringRecording = false;
    bool fullScreen = false;  // some channel is in full screen
    bool dockedStrip = false;
    bool channelEnlarged = false;  // this channel is enlarged
    bool anyEnlarged = false;
    int camerasOn = 0;  // channels whose camera is on
};

struct MenuItem {
    bool separator = false;
    int id = 0;      // 0 for a separator
    int textId = 0;  // the string the text is, or 0 when the text is put together
    std::string text;
    bool grayed = false;  // shown but not choosable
    bool checked = false;

    bool enabled() const { return !separator && !grayed; }
};

// The menu of the channel in state, top to bottom; empty when the channel has no device and no
// frame was ever seen on it (no menu is shown then). A channel whose camera was never on still
// gets its menu, so that its camera can be switched on from there. Texts come from the current
// string tables.
std::vector<MenuItem> BuildChannelMenu(const MenuState& state);

// The main window's pre-translation of keys and mouse clicks.
enum class InputKind { KeyDown, RightButtonDown, LeftDoubleClick, Other };

struct InputEvent {
    InputKind kind = InputKind::Other;
    int key = 0;     // Qt::Key of a key press
    int window = 0;  // control id of the window under a click, 0 for any other
};

struct InputState {
    int fullScreenChannel = 0;  // 0 = none
    bool rotationOn = false;
    int enlargedChannel = 0;  // the first enlarged channel, 0 = none
    bool dockedStrip = false;
    std::array<bool, 5> devicePresent{};  // indexed by channel 1-4
};

enum class InputAction {
    None,              // nothing to do
    Help,              // open the help file
    ShowMenu,          // select channel, show its menu, then its pressed button
    LeaveFullScreen,   // end full screen and log it for the selected channel
    StopRotation,      // the rotation command, which stops it, and log it
    LeaveEnlargement,  // toggle the enlargement off and log it for the selected channel
    Enlarge,           // select channel and enlarge it (a double click on its split pane)
};

struct InputResult {
    InputAction action = InputAction::None;
    int channel = 0;        // for ShowMenu and Enlarge
    bool consumed = false;  // false: the dialog's default handling gets the message

    friend bool operator==(const InputResult&, const InputResult&) = default;
};

InputResult MapInput(const InputEvent& event, const InputState& state);

// The channel whose video a split or strip pane carries, 0 for any other window.
int ChannelOfPane(int window);

}  // namespace dvr
