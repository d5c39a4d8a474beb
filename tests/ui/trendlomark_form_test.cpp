// The settings program's form, driven as the user drives it: tabs, drawing and saving the area,
// the switches, the common page's lists, OK and Cancel. What the user sees and what lands in
// the settings file are checked.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QTabBar>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/timer_host.h"
#include "settings_app/control_ids.h"
#include "settings_app/timer_ids.h"
#include "tests/support/ini_text.h"
#include "tests/ui/screenshots.h"
#include "tests/ui/trendlomark_form_fixture.h"

namespace {

using namespace trendlomark;
using testing_support::TrendlomarkFormFixture;

// Each test gets a fresh form on its own program folder, and the helpers read controls by id
// through the view.
class TrendlomarkForm : public ::testing::Test, public TrendlomarkFormFixture {
protected:
    QTabBar* Tabs() { return qobject_cast<QTabBar*>(View().Control(IDC_TAB)); }
    // Uses isHidden rather than isVisible because most tests never show the frame, and isVisible
    // is false for every child of an unshown window.
    bool Shown(int id) { return !View().Control(id)->isHidden(); }
    bool Checked(int id) { return View().Button(id)->isChecked(); }
    bool Enabled(int id) { return View().Control(id)->isEnabled(); }
};

// Cameras 1 and 3 are on, 2 and 4 are off.
constexpr const char* kTwoCameras = "[CAMAREA]\r\nCAM1=1\r\nCAM2=0\r\nCAM3=1\r\nCAM4=0\r\n";

TEST_F(TrendlomarkForm, OnlyChannelsWithALiveCameraOpen) {
    // Only channel 1 gets a snapshot file, so opening channel 3 below hits the missing picture.
    WriteSnapshot(1);
    Start(kTwoCameras);
    // The common page plus one tab per channel. Camera 2 is off, and its tab keeps an empty title.
    ASSERT_EQ(Tabs()->count(), 5);
    EXPECT_EQ(Tabs()->tabText(0), "Com.");
    EXPECT_EQ(Tabs()->tabText(1), "Ch1");
    EXPECT_EQ(Tabs()->tabText(2), "");
    EXPECT_EQ(Tabs()->tabText(3), "Ch3");
    EXPECT_TRUE(Shown(IDC_ALARM_FILE));
    EXPECT_FALSE(Shown(IDC_ALARM_ON));

    // Camera 2 is off, so the form silently puts the tab bar back on the page it was on.
    OpenTab(2);
    EXPECT_EQ(Tabs()->currentIndex(), 0);
    EXPECT_EQ(View().CurrentTab(), 0);
    EXPECT_TRUE(boxes.empty());

    OpenTab(1);
    EXPECT_EQ(View().CurrentTab(), 1);
    EXPECT_TRUE(Shown(IDC_ALARM_ON));
    EXPECT_FALSE(Shown(IDC_ALARM_FILE));
    EXPECT_EQ(qobject_cast<QLabel*>(View().Control(IDC_CHANNEL_LABEL))->text(), "Ch1");
    // Camera 4 is also off, and the bar returns to 1, the page open at the time.
    OpenTab(4);
    EXPECT_EQ(Tabs()->currentIndex(), 1);

    // Channel 3's picture is missing.
    OpenTab(3);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Bmp error!");
    EXPECT_EQ(boxes[0].caption, "Error");
    // The failed load leaves no picture.
    EXPECT_TRUE(View().Snapshot().isNull());
}

TEST_F(TrendlomarkForm, EveryTabIsPhotographedAsItShows) {
    for (int ch = 1; ch <= 4; ++ch) {
        WriteSnapshot(ch);
    }
    Start(
        "[CAMAREA]\r\nCAM1=1\r\nCAM2=1\r\nCAM3=1\r\nCAM4=1\r\n"
        "[CH2MOTION]\r\nTOPX=220\r\nTOPY=170\r\nBOTTOMX=90\r\nBOTTOMY=60\r\nSOUND=1\r\n");
    // Shown so the widgets lay out and paint; processEvents below lets each tab paint before its
    // picture is taken.
    Frame().show();
    const char* pictures[] = {"trendlomark_common", "trendlomark_ch1", "trendlomark_channel",
                              "trendlomark_ch3", "trendlomark_ch4"};
    ASSERT_EQ(Tabs()->count(), int(std::size(pictures)));
    for (int tab = 0; tab < Tabs()->count(); ++tab) {
        OpenTab(tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(View().CurrentTab(), tab);
        const QString name = pictures[tab];
        // Channel 2's page, with its drawn area, and the common page go into the user guide.
        EXPECT_TRUE(name == "trendlomark_common" || name == "trendlomark_channel"
                        ? testing_support::SaveGuidePicture(Frame(), name)
                        : testing_support::SaveScreenshot(Frame(), name));
    }
    // No tab raised a box when opened, since every channel has its snapshot.
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TrendlomarkForm, ChannelPageShowsTheStoredValuesAndThePictureWithTheArea) {
    WriteSnapshot(1);
    WriteSnapshot(3);
    // Channel 1 stores TOPX and TOPY above BOTTOMX and BOTTOMY. Channel 3 is on auto with zero
    // thresholds and no area.
    Start(std::string(kTwoCameras) +
          "[CH1MOTION]\r\nTOPX=200\r\nTOPY=150\r\nBOTTOMX=100\r\nBOTTOMY=50\r\nSOUND=1\r\n"
          "MOTIONTRACKER=1\r\nVMS=1\r\nMOTIONAUTO=0\r\nTHRESHOLD1=35\r\nTHRESHOLD2=16\r\n"
          "[CH3MOTION]\r\nMOTIONAUTO=1\r\nTHRESHOLD1=0\r\nTHRESHOLD2=0\r\n");
    OpenTab(1);
    EXPECT_TRUE(Checked(IDC_ALARM_ON));
    EXPECT_TRUE(Checked(IDC_VMS_ON));
    EXPECT_FALSE(Checked(IDC_SMS_ON));
    EXPECT_TRUE(Checked(IDC_SHOW_AREA));
    EXPECT_TRUE(Enabled(IDC_SHOW_AREA));
    EXPECT_FALSE(Checked(IDC_AUTO_SETTING));
    // THRESHOLD1 35 with THRESHOLD2 16 selects Low.
    EXPECT_TRUE(Checked(IDC_LOW));
    EXPECT_FALSE(Checked(IDC_NORMAL));
    // Nothing has been drawn since opening, so there is nothing to save.
    EXPECT_FALSE(Enabled(IDC_SAVE_AREA));
    // The picture stands upright with the stored area marked on it.
    const QImage& picture = View().Snapshot();
    ASSERT_EQ(picture.size(), QSize(320, 240));
    EXPECT_EQ(picture.pixelColor(10, 10), QColor(7, 239 - 10, 5));
    // (150,100) lies inside the area, which is marked blue.
    EXPECT_EQ(picture.pixelColor(150, 100).blue(), 255);
    EXPECT_EQ(picture.pixelColor(100, 100), QColor(0, 0, 0));  // its border
    // TOPX 200, TOPY 150, BOTTOMX 100 and BOTTOMY 50 read back as left 100, top 50, right 200,
    // bottom 150: the smaller of each pair becomes the near edge.
    EXPECT_EQ(View().Area(), (PictureRect{100, 50, 200, 150}));

    OpenTab(3);
    EXPECT_TRUE(Checked(IDC_AUTO_SETTING));
    // Auto setting disables the radios and leaves none of them checked.
    EXPECT_FALSE(Enabled(IDC_NORMAL));
    EXPECT_FALSE(Checked(IDC_LOW));
    EXPECT_FALSE(Checked(IDC_SHOW_AREA));
    // MOTIONTRACKER is absent for channel 3, so the area switch is off and cannot be used.
    EXPECT_FALSE(Enabled(IDC_SHOW_AREA));
    EXPECT_FALSE(Checked(IDC_VMS_ON));
    // No area stored: the tracker waits on the default rectangle.
    EXPECT_EQ(View().Area(), (PictureRect{112, 74, 192, 154}));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(TrendlomarkForm, DrawnAreaIsSavedAfterTheQuestionAndTooSmallOneRefused) {
    WriteSnapshot(1);
    Start(kTwoCameras);
    OpenTab(1);
    Drag({250, 260}, {100, 120});  // drawn backwards
    EXPECT_TRUE(Enabled(IDC_SAVE_AREA));
    // The 150 by 140 drag comes out as an ordered 150 by 140 area, shifted by (38,76) from view to
    // picture pixels: 100 - 38 = 62 and 120 - 76 = 44.
    EXPECT_EQ(View().Area(), (PictureRect{62, 44, 212, 184}));

    answer = platform::IDNO;
    // Answering IDNO to the question writes nothing.
    Click(IDC_SAVE_AREA);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to save motion detection area settings?");
    EXPECT_EQ(Setting("CH1MOTION", "TOPX"), "<none>");

    answer = platform::IDYES;
    Click(IDC_SAVE_AREA);
    // With IDYES, left and top go to TOPX and TOPY, and right and bottom go to BOTTOMX and
    // BOTTOMY.
    EXPECT_EQ(Setting("CH1MOTION", "TOPX"), "62");
    EXPECT_EQ(Setting("CH1MOTION", "TOPY"), "44");
    EXPECT_EQ(Setting("CH1MOTION", "BOTTOMX"), "212");
    EXPECT_EQ(Setting("CH1MOTION", "BOTTOMY"), "184");
    // Saving also writes the channel number under CAMAREA.
    EXPECT_EQ(Setting("CAMAREA", "CAMNUMBER"), "1");
    EXPECT_FALSE(Enabled(IDC_SAVE_AREA));
    EXPECT_TRUE(Enabled(IDC_SHOW_AREA));
    // (100,100) now lies inside the saved area and is drawn marked.
    EXPECT_EQ(View().Snapshot().pixelColor(100, 100).blue(), 255);

    // 79 x 81 picture pixels.
    Drag({60, 90}, {60 + 79, 90 + 81});
    // The smaller area is still asked about and then refused. The stored corners stay, the area
    // falls back to the default and Save stays enabled.
    Click(IDC_SAVE_AREA);
    ASSERT_EQ(boxes.size(), 4u);  // the question, then the refusal
    EXPECT_EQ(boxes[3].text, "Set  larger area.");
    EXPECT_EQ(boxes[3].caption, "Area setting");
    EXPECT_EQ(Setting("CH1MOTION", "TOPX"), "62");
    EXPECT_TRUE(Enabled(IDC_SAVE_AREA));
    EXPECT_EQ(View().Area(), (PictureRect{112, 74, 192, 154}));

    // A drag that ends on the picture's edge is not taken.
    Drag({100, 100}, {30, 200});
    // With the (38,76) offset traced above, view x 30 maps to picture x -8, past the left edge, so
    // the area stays as it was.
    EXPECT_EQ(View().Area(), (PictureRect{112, 74, 192, 154}));

    // Reset writes 0 to the four corners and to MOTIONTRACKER, and clears the marking.
    Click(IDC_RESET_AREA);
    for (const char* key : {"TOPX", "TOPY", "BOTTOMX", "BOTTOMY", "MOTIONTRACKER"}) {
        EXPECT_EQ(Setting("CH1MOTION", key), "0") << key;
    }
    EXPECT_FALSE(Checked(IDC_SHOW_AREA));
    EXPECT_EQ(View().Snapshot().pixelColor(100, 100).blue(), 50);
}

// Without numbers to send to, a channel's message switches show what is stored but cannot be
// used; once numbers are set they can, and never both are on.
TEST_F(TrendlomarkForm, MessageSwitchesWaitForNumbersAndNeverBothOn) {
    WriteSnapshot(1);
    Start(std::string(kTwoCameras) + "[CH1MOTION]\r\nVMS=1\r\n");
    OpenTab(1);
    // No numbers are stored, so both switches are disabled while VMS still shows its stored 1.
    EXPECT_FALSE(Enabled(IDC_SMS_ON));
    EXPECT_FALSE(Enabled(IDC_VMS_ON));
    EXPECT_TRUE(Checked(IDC_VMS_ON));
    answer = platform::IDNO;  // were it asked for numbers
    // click() on a disabled button does nothing, so no setting is written and no box appears.
    Click(IDC_SMS_ON);
    EXPECT_FALSE(Checked(IDC_SMS_ON));
    EXPECT_EQ(Setting("CH1MOTION", "SMS"), "<none>");
    EXPECT_TRUE(boxes.empty());

    ConfigureSms();
    // Leaving and reopening the page rereads whether numbers exist and enables the switches.
    OpenTab(0);
    OpenTab(1);
    EXPECT_TRUE(Enabled(IDC_SMS_ON));
    EXPECT_TRUE(Enabled(IDC_VMS_ON));
    // Turning SMS on while VMS is on writes VMS 0, unchecks it and tells the user that only one of
    // the two is allowed.
    Click(IDC_SMS_ON);
    EXPECT_EQ(Setting("CH1MOTION", "SMS"), "1");
    EXPECT_EQ(Setting("CH1MOTION", "VMS"), "0");
    EXPECT_FALSE(Checked(IDC_VMS_ON));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "SMS, VMS One of the two is available.");

    // The same rule applies the other way: turning VMS on turns SMS off.
    Click(IDC_VMS_ON);
    EXPECT_EQ(Setting("CH1MOTION", "VMS"), "1");
    EXPECT_EQ(Setting("CH1MOTION", "SMS"), "0");
    EXPECT_FALSE(Checked(IDC_SMS_ON));

    // The alarm switch does not depend on the message pair.
    Click(IDC_ALARM_ON);
    EXPECT_EQ(Setting("CH1MOTION", "SOUND"), "1");
}

TEST_F(TrendlomarkForm, SensitivityFollowsAutoSettingAndTheRadios) {
    WriteSnapshot(1);
    Start(std::string(kTwoCameras) + "[CH1MOTION]\r\nMOTIONAUTO=1\r\n");
    OpenTab(1);
    // Leaving auto checks Normal, enables the radios and writes Normal's thresholds, 30 and 16.
    Click(IDC_AUTO_SETTING);
    EXPECT_TRUE(Checked(IDC_NORMAL));
    EXPECT_TRUE(Enabled(IDC_VERY_HIGH));
    EXPECT_EQ(Setting("CH1MOTION", "MOTIONAUTO"), "0");
    EXPECT_EQ(Setting("CH1MOTION", "THRESHOLD1"), "30");
    EXPECT_EQ(Setting("CH1MOTION", "THRESHOLD2"), "16");
    // Very high writes THRESHOLD1 20.
    Click(IDC_VERY_HIGH);
    EXPECT_TRUE(Checked(IDC_VERY_HIGH));
    EXPECT_FALSE(Checked(IDC_NORMAL));
    EXPECT_EQ(Setting("CH1MOTION", "THRESHOLD1"), "20");
    // Back on auto, the thresholds are 0 and the radios are unchecked and disabled.
    Click(IDC_AUTO_SETTING);
    EXPECT_FALSE(Checked(IDC_VERY_HIGH));
    EXPECT_FALSE(Enabled(IDC_VERY_HIGH));
    EXPECT_EQ(Setting("CH1MOTION", "MOTIONAUTO"), "1");
    EXPECT_EQ(Setting("CH1MOTION", "THRESHOLD1"), "0");
}

// Thresholds that no radio stands for (written by hand) leave the radios as they are.
TEST_F(TrendlomarkForm, ThresholdsOfNoRadioLeaveTheRadiosAsTheyAre) {
    WriteSnapshot(1);
    WriteSnapshot(3);
    Start(std::string(kTwoCameras) +
          "[CH1MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=35\r\nTHRESHOLD2=16\r\n"
          "[CH3MOTION]\r\nMOTIONAUTO=0\r\nTHRESHOLD1=33\r\nTHRESHOLD2=16\r\n");
    // 35 and 16 choose Low on channel 1.
    OpenTab(1);
    EXPECT_TRUE(Checked(IDC_LOW));
    // 33 and 16 match no radio, so channel 3's page keeps Low checked from channel 1. The radios
    // are enabled since auto is off.
    OpenTab(3);
    EXPECT_TRUE(Enabled(IDC_LOW));
    EXPECT_TRUE(Checked(IDC_LOW));
    EXPECT_EQ(Setting("CH3MOTION", "THRESHOLD1"), "33");  // nothing written by opening
}

TEST_F(TrendlomarkForm, CommonPageShowsTheStoredChoicesAndWritesNewOnes) {
    // b.wav is written before a.wav, yet the list still shows a.wav first.
    std::filesystem::create_directory(program.path() / "sound");
    testing_support::WriteFileBytes(program.file("sound/b.wav"), "x");
    testing_support::WriteFileBytes(program.file("sound/a.wav"), "x");
    Start(
        "[SIRENDIR]\r\nDIR=/somewhere/Siren1.wav\r\n[SOUNDREPEAT]\r\nREPEAT=10m\r\n"
        "[SMSGAP]\r\nGAP=5\r\n[ALARMDELAY]\r\nGAP=20\r\nSOUND_INCLUDING=1\r\n");
    // The stored path lies outside the sound folder, and only its file name is shown.
    EXPECT_EQ(View().Combo(IDC_ALARM_FILE)->currentText(), "Siren1.wav");
    EXPECT_EQ(View().Combo(IDC_ALARM_FILE)->itemText(0), "a.wav");
    EXPECT_EQ(View().Combo(IDC_REPEAT)->currentText(), "10m");
    EXPECT_EQ(View().Combo(IDC_SMS_INTERVAL)->currentText(), "5");
    EXPECT_EQ(View().Combo(IDC_ALERT_DELAY)->currentText(), "20");
    EXPECT_TRUE(Checked(IDC_ALERT_INCLUDED));

    struct Choice {
        int combo;
        int index;
        const char* section;
        const char* key;
        const char* value;
        const char* box;  // "" for none
    };
    // Each entry gives the combo index picked, the key it must write and the box text it must
    // raise, empty for none.
    const Choice choices[] = {
        {IDC_REPEAT, 16, "SOUNDREPEAT", "REPEAT", "99999", "The time of Alarm  : Continues"},
        {IDC_REPEAT, 1, "SOUNDREPEAT", "REPEAT", "10s", "The time of Alarm  : 10 Second"},
        {IDC_SMS_INTERVAL, 29, "SMSGAP", "GAP", "30", "SMS Receiving  phone interval: : 30 Minute"},
        {IDC_ALERT_DELAY, 6, "ALARMDELAY", "GAP", "60",
         "Note: No SMS or VMS alert is sent during the alert delay.\n(Alert delay: 60 sec)"},
        {IDC_ALERT_DELAY, 0, "ALARMDELAY", "GAP", "0", ""},
        {IDC_ALARM_FILE, 1, "SIRENDIR", "DIR", "", ""},
    };
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.value);
        // Cleared so that each choice is judged only by its own box.
        boxes.clear();
        Choose(c.combo, c.index);
        const std::string expected =
            c.combo == IDC_ALARM_FILE ? folder + "sound/b.wav" : std::string(c.value);
        EXPECT_EQ(Setting(c.section, c.key), expected);
        if (*c.box) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].text, c.box);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
    // Delay 0, picked by the fifth choice, wrote SOUND_INCLUDING 2 and disabled the switch.
    EXPECT_EQ(Setting("ALARMDELAY", "SOUND_INCLUDING"), "2");
    EXPECT_FALSE(Checked(IDC_ALERT_INCLUDED));
    EXPECT_FALSE(Enabled(IDC_ALERT_INCLUDED));
    EXPECT_EQ(View().AlarmPath(), folder + "sound/b.wav");

    // A nonzero delay comes first so that the switch can be turned on again.
    Choose(IDC_ALERT_DELAY, 2);
    boxes.clear();
    Click(IDC_ALERT_INCLUDED);
    EXPECT_EQ(Setting("ALARMDELAY", "SOUND_INCLUDING"), "1");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Note: Alert won't sound during alert delay hours.");
}

TEST_F(TrendlomarkForm, PreListenPlaysForTwentySecondsAtMost) {
    std::filesystem::create_directory(program.path() / "sound");
    testing_support::WriteFileBytes(program.file("sound/a.wav"), "x");
    Start("");
    // No alarm file is chosen yet, so this is refused with a box and no sound.
    Click(IDC_LISTEN);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please select Alarm File.");
    EXPECT_TRUE(sound->Calls().empty());

    // Index 0 is a.wav, the only file in the sound folder.
    Choose(IDC_ALARM_FILE, 0);
    Click(IDC_LISTEN);
    EXPECT_EQ(sound->Calls(), (std::vector<std::string>{"play " + folder + "sound/a.wav loop"}));
    EXPECT_EQ(View().Button(IDC_LISTEN)->text(), "Stop");
    EXPECT_TRUE(View().PreListening());
    auto* timers = View().findChild<platform::TimerHost*>();
    ASSERT_NE(timers, nullptr);
    // Playing arms the pre-listen timer, and the test calls its handler directly instead of
    // waiting.
    EXPECT_TRUE(timers->IsSet(IDT_PRE_LISTEN));
    View().OnTimer(IDT_PRE_LISTEN);  // twenty seconds later
    EXPECT_EQ(sound->Calls().back(), "stop");
    EXPECT_EQ(View().Button(IDC_LISTEN)->text(), "listen");
    // The handler stops the sound, resets the button and kills the timer.
    EXPECT_FALSE(timers->IsSet(IDT_PRE_LISTEN));
}

TEST_F(TrendlomarkForm, AllChannelSwitchesWriteEveryChannel) {
    // CH2 starts with VMS on, and no camera section is needed for the all-channel switches.
    Start("[CH2MOTION]\r\nVMS=1\r\n");
    // Numbers are stored so that the message switches can be used.
    ConfigureSms();
    Click(IDC_ALL_ALARM_ON);
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(Setting(MotionSection(ch), "SOUND"), "1");
    }
    Click(IDC_ALL_VMS_ON);
    Click(IDC_ALL_SMS_ON);  // VMS (all) was on: it goes off everywhere
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(Setting(MotionSection(ch), "SMS"), "1");
        EXPECT_EQ(Setting(MotionSection(ch), "VMS"), "0");
    }
    EXPECT_FALSE(Checked(IDC_ALL_VMS_ON));
    // The last box is the one-of-two notice.
    EXPECT_EQ(boxes.back().text, "SMS, VMS One of the two is available.");
}

TEST_F(TrendlomarkForm, OkWithoutARecorderEndsAndCancelPutsBackOnlyOurChanges) {
    Start("[CAMAREA]\r\nCAM1=0\r\n[CH1MOTION]\r\nSOUND=0\r\n");
    // Start copies the settings file byte for byte to DERUDUZI2.dll before any change.
    EXPECT_EQ(testing_support::ReadFileBytes(program.file("DERUDUZI2.dll")),
              "[CAMAREA]\r\nCAM1=0\r\n[CH1MOTION]\r\nSOUND=0\r\n");
    Click(IDC_ALL_ALARM_ON);
    Choose(IDC_REPEAT, 3);
    // A change made outside the form, after the form's own changes.
    platform::ProfileFile(settingsPath).WriteString("CAMAREA", "CAM1", "1");  // the recorder
    // Cancel puts back only the keys this program changed. CH1's SOUND returns to 0, keys it added
    // disappear, and the outside change to CAM1 stays.
    Click(IDC_CANCEL);
    // Cancel ends the program with code 0.
    EXPECT_EQ(ended, std::vector<int>{0});
    EXPECT_EQ(Setting("CH1MOTION", "SOUND"), "0");
    EXPECT_EQ(Setting("CH2MOTION", "SOUND"), "<none>");
    EXPECT_EQ(Setting("SOUNDREPEAT", "REPEAT"), "<none>");
    EXPECT_EQ(Setting("CAMAREA", "CAM1"), "1");

    ended.clear();
    Click(IDC_OK);  // nobody listens: the program still ends, at once
    EXPECT_EQ(ended, std::vector<int>{0});
}

}  // namespace

namespace {

// The settings program reads the password's file too: started alone, it closes a file others
// could read before it reads anything, and the day log says so once.
TEST_F(TrendlomarkForm, AStartClosesALooseRegistryFileAndLogsItOnce) {
    const std::string registry = program.file("registry.ini");
    testing_support::WriteFileBytes(registry, "[Software\\KeldoReriZov\\SMS]\r\nTEL1=123\r\n");
    // The file is opened to group and others before the first start.
    ASSERT_EQ(::chmod(registry.c_str(), 0644), 0);
    Start("");
    // The second start finds the file already private, so it must not log again.
    frame.reset();
    Start("");
    struct stat st {};
    ASSERT_EQ(::stat(registry.c_str(), &st), 0);
    // Only owner read and write remain.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string log;
    // The log may be split over day files, so all of them are read and joined.
    for (const auto& day : std::filesystem::directory_iterator(program.file("LOG"))) {
        log += testing_support::ReadFileBytes(day.path().string());
    }
    const std::string line =
        "SYS- The registry file was open to other users and is now private "
        "to you: " +
        registry + "\r\n";
    EXPECT_NE(log.find(line), std::string::npos) << log;
    // The first and last matches fall at the same place, so the line appears exactly once.
    EXPECT_EQ(log.find(line), log.rfind(line)) << log;
}

// Values this program never writes (letters, nothing, junk after the digits, numbers outside the
// key's range) read as the key's default, 0 or the list's first entry: the form shows that, and
// the day log names each value once, however often a page reads it again.
TEST_F(TrendlomarkForm, ValuesItNeverWritesShowAsTheDefaultAndAreLoggedOnce) {
    WriteSnapshot(2);
    struct Row {
        const char* section;
        const char* key;
        const char* value;
        int used;                     // the default, named in the log
        std::function<bool()> shown;  // on the page where the key shows
        int tab;
    };
    // Each row holds a value this program never writes, the default it is replaced with, how the
    // page shows that default and the tab to check it on.
    const Row rows[] = {
        {"CAMAREA", "CAM1", "1abc", 0, [this] { return Tabs()->tabText(1).isEmpty(); }, 0},
        {"CH2MOTION", "SOUND", "1x", 0, [this] { return !Checked(IDC_ALARM_ON); }, 2},
        {"CH2MOTION", "MOTIONAUTO", "", 0,
         [this] { return !Checked(IDC_AUTO_SETTING) && Enabled(IDC_NORMAL); }, 2},
        // With THRESHOLD1 30, a THRESHOLD2 of 16 would choose Normal.
        {"CH2MOTION", "THRESHOLD2", "16.0", 0, [this] { return !Checked(IDC_NORMAL); }, 2},
        {"CH2MOTION", "MOTIONTRACKER", "2", 0, [this] { return !Checked(IDC_SHOW_AREA); }, 2},
        {"CH2MOTION", "TOPX", "321", 0, [this] { return Frame().Table().topX[1] == 0; }, 2},
        {"CH2MOTION", "VMS", "1.0", 0, [this] { return !Checked(IDC_VMS_ON); }, 2},
        {"SMSGAP", "GAP", "45", 1,
         [this] { return View().Combo(IDC_SMS_INTERVAL)->currentText() == "1"; }, 0},
        {"ALARMDELAY", "GAP", "30s", 0,
         [this] {
             // The delay reads as index 0, which also disables the sound-including switch.
             return View().Combo(IDC_ALERT_DELAY)->currentIndex() == 0 &&
                    !Enabled(IDC_ALERT_INCLUDED);
         },
         0},
        {"ALARMDELAY", "SOUND_INCLUDING", "3", 2, [this] { return !Checked(IDC_ALERT_INCLUDED); },
         0},
    };
    // These are valid values the rows rely on: camera 2 on so its tab opens, THRESHOLD1 30 for the
    // THRESHOLD2 row, and the other corners so that TOPX is the only bad one.
    std::map<std::string, std::string> sections = {
        {"CAMAREA", "CAM2=1\r\n"},
        {"CH2MOTION", "THRESHOLD1=30\r\nTOPY=10\r\nBOTTOMX=200\r\nBOTTOMY=100\r\n"}};
    for (const Row& row : rows) {
        // Each row's key is appended after the fixed keys of its section.
        sections[row.section] += std::string(row.key) + "=" + row.value + "\r\n";
    }
    const std::string settings = testing_support::IniText(sections);
    Start(settings);
    // Each page is read twice, yet each value must be logged only once.
    for (const int tab : {0, 2, 0, 2}) {
        OpenTab(tab);
        for (const Row& row : rows) {
            if (row.tab == tab) {
                EXPECT_TRUE(row.shown()) << row.key << "=" << row.value;
            }
        }
    }
    OpenTab(1);
    EXPECT_EQ(View().CurrentTab(), 2);  // channel 1's camera counts as off
    // Nothing was written back: the file still holds what it held.
    EXPECT_EQ(testing_support::ReadFileBytes(settingsPath), settings);

    std::string log;
    for (const auto& day : std::filesystem::directory_iterator(program.file("LOG"))) {
        log += testing_support::ReadFileBytes(day.path().string());
    }
    // Each line names the section, the key, the value as found and the default used, for example
    // [SMSGAP] GAP=45 -> 1.
    for (const Row& row : rows) {
        const std::string line = std::string("SYS- Setting out of range replaced: [") +
                                 row.section + "] " + row.key + "=" + row.value + " -> " +
                                 std::to_string(row.used) + "\r\n";
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
        EXPECT_EQ(log.find(line), log.rfind(line)) << line << log;
    }
}

}  // namespace
