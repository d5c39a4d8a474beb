/*
 * Builds the channel pop-up menu from a MenuState snapshot and maps raw input events to main
 * window actions. BuildChannelMenu lays down four grayed lines describing the channel, then groups
 * of items whose presence follows the camera, recording, motion and screen flags. MapInput picks,
 * per event, an action and whether the event is consumed. ChannelOfPane turns a pane's control id
 * into its channel number for MapInput.
 */
#include "dvr/core/context_menu.h"

#include <QtCore/qnamespace.h>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// The text is looked up from textId when the menu is built.
MenuItem Item(int id, int textId, bool grayed = false) {
    MenuItem item;
    item.id = id;
    item.textId = textId;
    item.text = platform::Strings::Get(textId);
    item.grayed = grayed;
    return item;
}

// Takes ready text and leaves textId at its default, since the line is built at run time.
MenuItem Grayed(int id, std::string text) {
    MenuItem item;
    item.id = id;
    item.text = std::move(text);
    item.grayed = true;
    return item;
}

MenuItem Separator() {
    MenuItem item;
    item.separator = true;
    return item;
}

}  // namespace

std::vector<MenuItem> BuildChannelMenu(const MenuState& m) {
    std::vector<MenuItem> menu;
    // With neither a frame nor a device the result is an empty vector.
    if (!m.frameSeen && !m.devicePresent) {
        return menu;
    }
    const bool on = m.cameraOn;
    const bool rec = m.recording;
    const bool mot = m.motionOn;
    const bool mr = m.motionDuringRecording;
    const bool fs = m.fullScreen;
    const bool strip = m.dockedStrip;
    const bool enlc = m.channelEnlarged;
    const bool enl = m.anyEnlarged;
    const bool several = m.camerasOn >= 2;

    // What the channel is: never choosable.
    std::string title = "CH";
    title.append(std::to_string(m.channel)).append(" : ").append(m.channelName);
    menu.push_back(Grayed(ID_POPUP_TITLE, title));
    menu.push_back(Grayed(ID_POPUP_DEVICE, m.deviceName));
    std::string resolution = platform::Strings::Get(IDS_MENU_RESOLUTION);
    // A resolution value of 2 shows the high-resolution string, and any other value shows 320*240.
    resolution.append(" : ").append(m.resolution == 2
                                        ? platform::Strings::Get(IDS_MENU_HIGH_RESOLUTION)
                                        : std::string("320*240"));
    menu.push_back(Grayed(ID_POPUP_RESOLUTION, resolution));
    std::string rates = platform::Strings::Get(IDS_MENU_DISPLAY_RATE);
    // For example, display rate 15 and record rate 5 give "<display label> : 15 / <record label> :
    // 5".
    rates.append(" : ")
        .append(std::to_string(m.displayRate))
        .append(" / ")
        .append(platform::Strings::Get(IDS_MENU_RECORD_RATE))
        .append(" : ")
        .append(std::to_string(m.recordRate));
    menu.push_back(Grayed(ID_POPUP_RATES, rates));
    menu.push_back(Separator());

    // An item followed by a separator closes its group.
    auto add = [&menu](bool offered, int id, int textId, bool separatorAfter = false) {
        if (!offered) {
            return;
        }
        menu.push_back(Item(id, textId));
        if (separatorAfter) {
            menu.push_back(Separator());
        }
    };

    // ON, and its all-cameras companion, appear only for an off camera outside the strip and not
    // enlarged.
    const bool cameraOnItem = !on && !strip && !enlc;
    add(cameraOnItem, ID_POPUP_CAMERA_TOGGLE, IDS_MENU_CAMERA_ON);
    // Both items share ID_POPUP_CAMERA_TOGGLE and differ only in text. The toggle can be missing
    // altogether, for example for an on camera that is recording.
    add(!cameraOnItem && !rec && !fs && !strip && !mot && !enlc, ID_POPUP_CAMERA_TOGGLE,
        IDS_MENU_CAMERA_OFF);
    add(cameraOnItem, ID_POPUP_CAMERA_ON, IDS_MENU_ALL_CAMERAS_ON, true);

    // Record start and stop appear only while neither motion detection nor combined mode is on.
    add(on && rec && !mot && !mr, ID_POPUP_RECORD, IDS_MENU_RECORD_STOP);
    add(on && !rec && !mot && !mr, ID_POPUP_RECORD, IDS_MENU_RECORD_START);
    // The all-channel items need no full screen and at least two cameras on.
    const bool recordAll = on && !rec && !mot && !mr && !fs && several;
    add(recordAll, ID_POPUP_RECORD_ALL, IDS_MENU_RECORD_ALL, true);
    add(!recordAll && rec && !mot && !mr && !fs && several, ID_POPUP_STOP_RECORD_ALL,
        IDS_MENU_STOP_RECORD_ALL, true);

    // Motion stop is offered while recording too, as long as combined mode is off; motion start
    // needs the channel idle.
    add(on && mot && !mr, ID_POPUP_MOTION, IDS_MENU_MOTION_STOP);
    add(on && !mot && !rec && !mr, ID_POPUP_MOTION, IDS_MENU_MOTION_START);
    add(on && !mot && !rec && !mr && !fs && several, ID_POPUP_MOTION_ALL, IDS_MENU_MOTION_ALL,
        true);
    add(on && mot && !mr && !fs && several, ID_POPUP_STOP_MOTION_ALL, IDS_MENU_STOP_MOTION_ALL,
        true);

    // Combined-mode start needs the channel fully idle, while its stop needs only the camera on
    // and combined mode on.
    add(on && !mr && !mot && !rec, ID_POPUP_RECORD_START, IDS_MENU_RECORD_MOTION_START);
    add(on && mr, ID_POPUP_RECORD_START2, IDS_MENU_RECORD_MOTION_STOP);
    add(on && !mr && !mot && !rec && !fs && several, ID_POPUP_RECORD_MOTION_ALL_START,
        IDS_MENU_RECORD_MOTION_ALL_START, true);
    add(on && mr && !fs && several, ID_POPUP_RECORD_MOTION_ALL_STOP,
        IDS_MENU_RECORD_MOTION_ALL_STOP, true);

    // Enlarge and full screen are offered only when nothing is enlarged, no channel is full screen
    // and the strip is not docked. Any one of those states offers normal screen instead.
    add(on && !enl && !fs && !strip, ID_POPUP_ENLARGE, IDS_MENU_ENLARGE);
    add(on && (enl || fs || strip), ID_POPUP_NORMAL_SCREEN, IDS_MENU_NORMAL_SCREEN);
    add(on && !fs && !enl && !strip, ID_POPUP_FULL_SCREEN, IDS_MENU_FULL_SCREEN, true);
    add(on && fs, ID_POPUP_NORMAL_SCREEN, IDS_MENU_NORMAL_SCREEN, true);

    // Camera setup comes last and only for an idle channel while nothing is enlarged and the strip
    // is not docked.
    add(on && !rec && !mot && !mr && !enl && !strip, ID_POPUP_CAMERA_SETUP, IDS_MENU_CAMERA_SETUP);
    return menu;
}

// Each view has four consecutive ids; for example IDC_SPLIT_PANE1 + 2 gives channel 3. Any other
// window gives 0.
int ChannelOfPane(int window) {
    if (window >= IDC_SPLIT_PANE1 && window < IDC_SPLIT_PANE1 + 4) {
        return window - IDC_SPLIT_PANE1 + 1;
    }
    if (window >= IDC_STRIP_PANE1 && window < IDC_STRIP_PANE1 + 4) {
        return window - IDC_STRIP_PANE1 + 1;
    }
    return 0;
}

// The order of the checks matters: F1 wins everywhere, then the right button, Esc, Enter and
// double click. Any remaining key leaves full screen. kPassOn hands the event back unconsumed.
InputResult MapInput(const InputEvent& event, const InputState& state) {
    const bool fullScreen = state.fullScreenChannel != 0;
    constexpr InputResult kConsume{InputAction::None, 0, true};
    constexpr InputResult kPassOn{InputAction::None, 0, false};

    if (event.kind == InputKind::KeyDown && event.key == Qt::Key_F1) {
        return {InputAction::Help, 0, true};
    }
    if (event.kind == InputKind::RightButtonDown) {
        // A right click on a pane is consumed even when no menu is shown.
        if (const int ch = ChannelOfPane(event.window); ch != 0) {
            // A pane's menu only in the split view or the strip: while a channel is enlarged
            // only the big pane speaks for it, and a full-screen picture covers the panes.
            if (state.enlargedChannel == 0 && !fullScreen && state.devicePresent[ch]) {
                return {InputAction::ShowMenu, ch, true};
            }
            return kConsume;
        }
        // The big pane shows the menu only for an enlarged channel in 1..4. A right click
        // elsewhere falls through and is passed on.
        if (event.window == IDC_BIG_PANE && !fullScreen) {
            if (state.enlargedChannel >= 1 && state.enlargedChannel <= 4) {
                return {InputAction::ShowMenu, state.enlargedChannel, true};
            }
            return kConsume;
        }
    }
    if (event.kind == InputKind::KeyDown && event.key == Qt::Key_Escape) {
        // Consumed even without full screen, so that Esc never closes the main window.
        return fullScreen ? InputResult{InputAction::LeaveFullScreen, 0, true} : kConsume;
    }
    // Return and Enter are always consumed.
    if (event.kind == InputKind::KeyDown &&
        (event.key == Qt::Key_Return || event.key == Qt::Key_Enter)) {
        return kConsume;
    }
    if (event.kind == InputKind::LeftDoubleClick) {
        // Stopping rotation, and then leaving enlargement, take priority whichever window was
        // double-clicked.
        if (state.rotationOn) {
            return {InputAction::StopRotation, 0, true};
        }
        if (state.enlargedChannel != 0) {
            return {InputAction::LeaveEnlargement, 0, true};
        }
        // A pane of the split view enlarges its channel; the strip's small panes stay as they
        // are, since the strip has no room for an enlarged view.
        const int ch = ChannelOfPane(event.window);
        if (ch != 0 && !fullScreen) {
            // A double click on a strip pane is consumed without an action. A double click outside
            // the panes falls through and is passed on.
            const bool splitPane =
                event.window < IDC_SPLIT_PANE1 + 4 && event.window >= IDC_SPLIT_PANE1;
            if (splitPane && !state.dockedStrip && state.devicePresent[ch]) {
                return {InputAction::Enlarge, ch, true};
            }
            return kConsume;
        }
    }
    // Ctrl presses are the program's own, sent to keep the screen saver away.
    if (event.kind == InputKind::KeyDown && event.key != Qt::Key_Control && fullScreen) {
        return {InputAction::LeaveFullScreen, 0, true};
    }
    return kPassOn;
}

}  // namespace dvr
