// The channel pop-up menu offers exactly what the channel's state allows, and the main
// window's keys and clicks do what the users expect of them.
#include "dvr/core/context_menu.h"

#include <QtCore/qnamespace.h>
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dvr/core/control_ids.h"
#include "dvr/core/string_ids.h"
#include "platform/strings.h"
#include "tests/support/test_support.h"

namespace dvr {
namespace {

// A channel state written as words: frame, on, rec, mot, mr, fs, strip, enlc (this channel
// enlarged; implies enl), enl (some other channel enlarged), cams=N.
MenuState Ms(const std::string& words) {
    // Starts from a default MenuState on channel 2, and each word sets only its own flag, so
    // fields no word names keep their defaults. An unknown word fails the running test but parsing
    // goes on.
    MenuState m;
    m.channel = 2;
    std::istringstream in(words);
    std::string w;
    while (in >> w) {
        if (w == "frame") {
            m.frameSeen = true;
        } else if (w == "on") {
            m.cameraOn = true;
        } else if (w == "rec") {
            m.recording = true;
        } else if (w == "mot") {
            m.motionOn = true;
        } else if (w == "mr") {
            m.motionDuringRecording = true;
        } else if (w == "fs") {
            m.fullScreen = true;
        } else if (w == "strip") {
            m.dockedStrip = true;
        } else if (w == "enlc") {
            // "enlc" sets both flags, so a parsed state never has this channel enlarged without
            // anyEnlarged.
            m.channelEnlarged = m.anyEnlarged = true;
        } else if (w == "enl") {
            m.anyEnlarged = true;
        } else if (w.starts_with("cams=")) {
            m.camerasOn = std::stoi(w.substr(5));
        } else {
            ADD_FAILURE() << "unknown state word " << w;
        }
    }
    return m;
}

// A menu written as "id:text id" per command item and "-" per separator, after the four
// grayed lines and their separator that every menu starts with.
std::string Shape(const std::vector<MenuItem>& menu) {
    // Items from index 5 on become one token each, joined by single spaces, so a menu holding only
    // the header gives the empty string the strip row expects.
    std::string out;
    for (size_t i = 0; i < menu.size(); ++i) {
        const MenuItem& item = menu[i];
        // Indexes 0 to 3 are the grayed header lines and 4 is their separator; the header test
        // checks these.
        if (i < 5) {
            continue;  // the header, checked on its own
        }
        if (!out.empty()) {
            out += ' ';
        }
        if (item.separator) {
            out += '-';
        } else {
            std::ostringstream s;
            // The id is written in hex and the text id in decimal (std::dec restores the base), so
            // id 0x450 with text id 141 reads "450:141".
            s << std::hex << item.id << std::dec << ':' << item.textId;
            out += s.str();
        }
    }
    return out;
}

// One table row: a label for the trace, a state in Ms words and the expected Shape string.
struct MenuCase {
    const char* name;
    const char* state;
    const char* items;
};

TEST(ContextMenu, OffersWhatTheChannelStateAllows) {
    // Item texts are compared against platform::Strings while this guard is alive, so it must
    // outlive every BuildChannelMenu call below.
    testing_support::ScopedEnglishTexts english;
    // Comparing rows shows the effect of a second camera: the idle menu with cams=2 adds "455:172
    // -", "456:174 -" and "7d6:264 -" to the cams=1 menu. Recording adds "457:175 -", and combined
    // mode adds "7d5:265 -".
    const MenuCase cases[] = {
        {"camera off, split view", "frame cams=1", "450:141 7d7:328 -"},
        {"camera off in the strip offers nothing", "frame strip cams=1", ""},
        {"camera off while another channel is enlarged", "frame enl cams=1", "450:141 7d7:328 -"},
        {"one camera on: no all-channel item", "frame on cams=1",
         "450:142 451:181 452:225 7d0:246 453:146 7d1:262 - 454:449"},
        {"idle with two cameras on", "frame on cams=2",
         "450:142 451:181 455:172 - 452:225 456:174 - 7d0:246 7d6:264 - 453:146 7d1:262 - "
         "454:449"},
        {"recording", "frame on rec cams=2", "451:182 457:175 - 453:146 7d1:262 -"},
        {"recording, one camera on", "frame on rec cams=1", "451:182 453:146 7d1:262 -"},
        {"recording in full screen", "frame on rec fs cams=2", "451:182 7d3:263 7d3:263 -"},
        {"motion detection", "frame on mot cams=2", "452:173 458:176 - 453:146 7d1:262 -"},
        {"combined mode offers neither record start nor stop", "frame on rec mot mr cams=2",
         "7cf:247 7d5:265 - 453:146 7d1:262 -"},
        {"combined mode, one camera on", "frame on rec mot mr cams=1", "7cf:247 453:146 7d1:262 -"},
        {"idle in full screen", "frame on fs cams=2",
         "451:181 452:225 7d0:246 7d3:263 7d3:263 - 454:449"},
        {"this channel enlarged", "frame on enlc cams=2",
         "451:181 455:172 - 452:225 456:174 - 7d0:246 7d6:264 - 7d3:263"},
        {"another channel enlarged", "frame on enl cams=2",
         "450:142 451:181 455:172 - 452:225 456:174 - 7d0:246 7d6:264 - 7d3:263"},
        {"docked strip", "frame on strip cams=2",
         "451:181 455:172 - 452:225 456:174 - 7d0:246 7d6:264 - 7d3:263"},
    };
    for (const MenuCase& c : cases) {
        // Each row runs under SCOPED_TRACE, so a failure names its case.
        SCOPED_TRACE(c.name);
        const std::vector<MenuItem> menu = BuildChannelMenu(Ms(c.state));
        // A menu shorter than the header ends the whole test, not just this row, because ASSERT
        // returns from the test body.
        ASSERT_GE(menu.size(), 5u);
        EXPECT_EQ(Shape(menu), c.items);
        // Every command item after the header must be enabled and unchecked. It must also carry
        // the non-empty text that platform::Strings returns for its textId; separators are
        // skipped.
        for (size_t i = 5; i < menu.size(); ++i) {
            if (!menu[i].separator) {
                EXPECT_TRUE(menu[i].enabled());
                EXPECT_FALSE(menu[i].checked);
                EXPECT_EQ(menu[i].text, platform::Strings::Get(menu[i].textId));
                EXPECT_FALSE(menu[i].text.empty());
            }
        }
    }
}

TEST(ContextMenu, NoFrameSeenMeansNoMenu) {
    // Without frameSeen the result is empty even while the camera is on and recording, so not even
    // the header is built.
    EXPECT_TRUE(BuildChannelMenu(Ms("on rec cams=2")).empty());
}

TEST(ContextMenu, ACameraNeverOnCanBeSwitchedOnFromItsMenu) {
    testing_support::ScopedEnglishTexts english;
    MenuState m = Ms("cams=0");
    // Here devicePresent, with no frame seen and no cameras on, is enough for a menu, and its
    // items match the camera-off row.
    m.devicePresent = true;
    EXPECT_EQ(Shape(BuildChannelMenu(m)), "450:141 7d7:328 -");
}

TEST(ContextMenu, HeaderDescribesTheChannelAndCannotBeChosen) {
    testing_support::ScopedEnglishTexts english;
    MenuState m = Ms("frame on cams=1");
    m.channel = 3;
    m.channelName = "Gate";
    m.deviceName = "Synthetic camera 3";
    // Resolution 1 renders as "320*240" and resolution 2 as "High Resolution", as the two checks
    // show.
    m.resolution = 1;
    m.displayRate = 10;
    m.recordRate = 5;
    std::vector<MenuItem> menu = BuildChannelMenu(m);
    ASSERT_GE(menu.size(), 5u);
    // The expected id and text of each of the four grayed lines, in order: "CH<n> : <name>",
    // device name, resolution, then display and record rates.
    const std::pair<int, std::string> header[] = {
        {ID_POPUP_TITLE, "CH3 : Gate"},
        {ID_POPUP_DEVICE, "Synthetic camera 3"},
        {ID_POPUP_RESOLUTION, "Resolution : 320*240"},
        {ID_POPUP_RATES, "video speed : 10 / video recording speed : 5"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(menu[i].id, header[i].first);
        EXPECT_EQ(menu[i].text, header[i].second);
        EXPECT_TRUE(menu[i].grayed);
        EXPECT_FALSE(menu[i].enabled());
    }
    // The separator that closes the header is not enabled either.
    EXPECT_TRUE(menu[4].separator);
    EXPECT_FALSE(menu[4].enabled());

    m.resolution = 2;
    menu = BuildChannelMenu(m);
    EXPECT_EQ(menu[2].text, "Resolution : High Resolution");
}

// fullScreen and enlarged hold a channel number, and the rows use 0 for none. strip defaults to
// false, so only the docked-strip row sets it.
struct InputCase {
    const char* name;
    InputEvent event;
    int fullScreen;
    bool rotation;
    int enlarged;
    InputResult expected;
    bool strip = false;
};

TEST(ContextMenu, KeysAndClicksMapToActions) {
    using A = InputAction;
    using K = InputKind;
    // passOn reports the event as not consumed; consume swallows it with no action and no channel.
    const InputResult passOn{A::None, 0, false};
    const InputResult consume{A::None, 0, true};
    const InputCase cases[] = {
        {"F1 opens help, even in full screen",
         {K::KeyDown, Qt::Key_F1, 0},
         2,
         false,
         0,
         {A::Help, 0, true}},
        {"right click on a split pane",
         {K::RightButtonDown, 0, IDC_SPLIT_PANE1 + 1},
         0,
         false,
         0,
         {A::ShowMenu, 2, true}},
        {"right click on a strip pane",
         {K::RightButtonDown, 0, IDC_STRIP_PANE1 + 3},
         0,
         false,
         0,
         {A::ShowMenu, 4, true}},
        {"right click on a pane without a device",
         {K::RightButtonDown, 0, IDC_SPLIT_PANE1 + 2},
         0,
         false,
         0,
         consume},
        {"right click on a split pane while another channel is enlarged",
         {K::RightButtonDown, 0, IDC_SPLIT_PANE1},
         0,
         false,
         2,
         consume},
        {"right click on a pane in full screen",
         {K::RightButtonDown, 0, IDC_SPLIT_PANE1},
         1,
         false,
         0,
         consume},
        {"right click on the big pane",
         {K::RightButtonDown, 0, IDC_BIG_PANE},
         0,
         true,
         2,
         {A::ShowMenu, 2, true}},
        {"right click on the big pane in full screen",
         {K::RightButtonDown, 0, IDC_BIG_PANE},
         2,
         false,
         2,
         passOn},
        {"right click elsewhere", {K::RightButtonDown, 0, IDC_EVENT_LIST}, 0, false, 0, passOn},
        {"Esc without full screen never closes the window",
         {K::KeyDown, Qt::Key_Escape, 0},
         0,
         false,
         0,
         consume},
        {"Esc ends full screen",
         {K::KeyDown, Qt::Key_Escape, 0},
         3,
         false,
         0,
         {A::LeaveFullScreen, 0, true}},
        {"Enter is swallowed", {K::KeyDown, Qt::Key_Return, 0}, 0, false, 0, consume},
        {"keypad Enter in full screen is swallowed too",
         {K::KeyDown, Qt::Key_Enter, 0},
         1,
         false,
         0,
         consume},
        {"double click stops rotation first",
         {K::LeftDoubleClick, 0, 0},
         0,
         true,
         3,
         {A::StopRotation, 0, true}},
        {"double click leaves the enlargement",
         {K::LeftDoubleClick, 0, 0},
         0,
         false,
         3,
         {A::LeaveEnlargement, 0, true}},
        {"double click in the split view", {K::LeftDoubleClick, 0, 0}, 0, false, 0, passOn},
        {"double click on a split pane enlarges its channel",
         {K::LeftDoubleClick, 0, IDC_SPLIT_PANE1 + 3},
         0,
         false,
         0,
         {A::Enlarge, 4, true}},
        {"double click on the pane of a channel without a device",
         {K::LeftDoubleClick, 0, IDC_SPLIT_PANE1 + 2},
         0,
         false,
         0,
         consume},
        {"double click in the docked strip does not enlarge",
         {K::LeftDoubleClick, 0, IDC_STRIP_PANE1 + 1},
         0,
         false,
         0,
         consume,
         true},
        {"double click on a split pane while rotating stops the rotation",
         {K::LeftDoubleClick, 0, IDC_SPLIT_PANE1 + 1},
         0,
         true,
         2,
         {A::StopRotation, 0, true}},
        {"any key ends full screen",
         {K::KeyDown, Qt::Key_A, 0},
         4,
         false,
         0,
         {A::LeaveFullScreen, 0, true}},
        {"our own Ctrl presses leave full screen alone",
         {K::KeyDown, Qt::Key_Control, 0},
         4,
         false,
         0,
         passOn},
        {"a key without full screen", {K::KeyDown, Qt::Key_A, 0}, 0, false, 0, passOn},
        {"other messages", {K::Other, 0, 0}, 1, true, 1, passOn},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.name);
        InputState state;
        state.fullScreenChannel = c.fullScreen;
        state.rotationOn = c.rotation;
        state.enlargedChannel = c.enlarged;
        state.dockedStrip = c.strip;
        // Indexed by channel, with slot 0 unused: channels 1, 2 and 4 have a device and channel 3
        // has none. So IDC_SPLIT_PANE1 + 2, which is channel 3, is swallowed rather than opening a
        // menu or enlarging.
        state.devicePresent = {false, true, true, false, true};
        const InputResult got = MapInput(c.event, state);
        // The action is cast to int so that a mismatch prints as a number.
        EXPECT_EQ(static_cast<int>(got.action), static_cast<int>(c.expected.action));
        EXPECT_EQ(got.channel, c.expected.channel);
        EXPECT_EQ(got.consumed, c.expected.consumed);
    }
}

// Split and strip pane ids map to channels 1 to 4 by their offset from the first pane of each row.
// The big pane, a small pane and ids just outside either range map to 0.
TEST(ContextMenu, PanesBelongToTheirChannels) {
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(ChannelOfPane(IDC_SPLIT_PANE1 + ch - 1), ch);
        EXPECT_EQ(ChannelOfPane(IDC_STRIP_PANE1 + ch - 1), ch);
    }
    EXPECT_EQ(ChannelOfPane(IDC_BIG_PANE), 0);
    EXPECT_EQ(ChannelOfPane(IDC_SMALL_PANE1), 0);
    EXPECT_EQ(ChannelOfPane(IDC_SPLIT_PANE1 + 4), 0);
    EXPECT_EQ(ChannelOfPane(IDC_STRIP_PANE1 - 1), 0);
}

}  // namespace
}  // namespace dvr
