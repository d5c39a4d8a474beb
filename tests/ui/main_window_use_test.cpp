// The main window used as a user uses it, with synthetic cameras: its captions and state
// pictures after every command, the disk gauge, the notification area, a close from the window
// system, clicks and keys on the panes, full screen, help and the camera's settings. Pictures
// of the full event list and of the settings dialog go to <build>/screenshots.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSlider>
#include <QSystemTrayIcon>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "dvr/core/context_menu.h"
#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "dvr/shell/app.h"
#include "dvr/shell/channel_pane.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/popup_notify_wnd.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/video/ui/camera_settings_dlg.h"
#include "platform/message_box.h"
#include "platform/timer_host.h"
#include "platform/ui/help_viewer.h"
#include "platform/ui/keep_awake.h"
#include "platform/ui/tray_icon.h"
#include "platform/window_directory.h"
#include "tests/support/event_pump.h"
#include "tests/support/fake_storage.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"
#include "tests/ui/open_notices.h"

namespace {

using dvr::CDvrMainDlg;

// A notification area that is always there and remembers what it shows.
class FakeTray : public platform::TrayIcon {
public:
    bool Available() const override { return true; }
    void Show(const QIcon& icon, const QString& tip) override {
        visible = true;
        shownIcon = icon;
        tip_ = tip;
    }
    void Hide() override { visible = false; }
    bool Visible() const override { return visible; }
    QString Tip() const override { return tip_; }

    bool visible = false;
    QIcon shownIcon;

private:
    QString tip_;
};

// The desktop's own icon (QSystemTrayIcon) said to be present, so that the window hides into
// it on a display without a notification area; its signal and the window's menu are real.
class PresentSystemTray : public platform::TrayIcon {
public:
    explicit PresentSystemTray(QObject* owner) : icon_(platform::CreateSystemTrayIcon(owner)) {
        icon_->onActivated = [this](platform::TrayActivation activation) {
            if (onActivated) {
                onActivated(activation);
            }
        };
    }
    bool Available() const override { return true; }
    void Show(const QIcon& icon, const QString& tip) override { icon_->Show(icon, tip); }
    void Hide() override { icon_->Hide(); }
    bool Visible() const override { return icon_->Visible(); }
    QString Tip() const override { return icon_->Tip(); }

private:
    std::unique_ptr<platform::TrayIcon> icon_;
};

constexpr int kStatusLabels[] = {0, dvr::IDC_STATUS_LABEL1, dvr::IDC_STATUS_LABEL2,
                                 dvr::IDC_STATUS_LABEL3, dvr::IDC_STATUS_LABEL4};

class MainWindowUseTest : public ::testing::Test, public testing_support::RecordedMessageBoxes {
protected:
    MainWindowUseTest() {
        env.clock = &clock;
        env.storage = &storage;
        env.askPassword = [] { return std::optional<std::string>("plumo"); };
        env.claimCaption = false;
        env.pause = [this](int ms) { pauses.push_back(ms); };
    }
    // The tray button's notice lives on for seconds: it must not reach into the next test.
    void TearDown() override { ui_testing::CloseOpenNotices(); }
    void Pump(int milliseconds) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    static void Shoot(QWidget& widget, const char* name) {
        const QString folder = QCoreApplication::applicationDirPath() + "/../screenshots";
        QDir().mkpath(folder);
        EXPECT_TRUE(widget.grab().save(folder + "/" + name + ".png"));
    }
    std::unique_ptr<CDvrMainDlg> Start() {
        auto dialog = std::make_unique<CDvrMainDlg>(std::move(env));
        EXPECT_TRUE(dialog->OnInitDialog());
        dialog->show();
        return dialog;
    }
    std::string Log() {
        return testing_support::ReadFileBytes(program.str() + "/LOG/20260614.dat");
    }
    static std::string Caption(CDvrMainDlg& dialog, int ch) {
        return qobject_cast<QLabel*>(dialog.Control(kStatusLabels[ch]))->text().toStdString();
    }
    // Whether a picture control shows the skin bitmap, compared picture to picture.
    static bool Shows(QWidget* control, int bitmap) {
        auto* label = qobject_cast<QLabel*>(control);
        return label != nullptr &&
               label->pixmap().toImage() == dvr::LoadSkinBitmap(bitmap).toImage();
    }
    static void Click(QWidget* widget, QEvent::Type type, Qt::MouseButton button) {
        const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
        QMouseEvent event(type, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    static void DoubleClick(QWidget* widget) {
        Click(widget, QEvent::MouseButtonDblClick, Qt::LeftButton);
    }
    static void Key(QWidget* widget, int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &event);
    }
    // Right-clicks the widget; the menu that opens is read and the item with the text chosen
    // (nothing chosen for an empty text). The texts of the menu's items come back.
    static std::vector<std::string> RightClick(QWidget* widget, const std::string& choose = "") {
        auto reading = ReadNextMenu(choose);
        Click(widget, QEvent::MouseButtonPress, Qt::RightButton);
        // Without a menu the reading is still due; it must not outlive this call.
        for (int i = 0; i < 100 && !reading->done; ++i) {
            QCoreApplication::processEvents();
        }
        return reading->items;
    }
    struct Reading {
        bool done = false;
        std::vector<std::string> items;
    };
    // The menu that is open at the next turn of the event loop (a menu's exec() turns it) is
    // read and the item with the text clicked.
    static std::shared_ptr<Reading> ReadNextMenu(const std::string& choose) {
        auto reading = std::make_shared<Reading>();
        QTimer::singleShot(0, qApp, [reading, choose] {
            reading->done = true;
            std::vector<std::string>& items = reading->items;
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    items.push_back(action->text().toStdString());
                    if (chosen == nullptr && action->text().toStdString() == choose) {
                        chosen = action;
                    }
                }
            }
            if (chosen == nullptr) {
                menu->close();
                return;
            }
            const QPointF at = menu->actionGeometry(chosen).center();
            QMouseEvent press(QEvent::MouseButtonPress, at, menu->mapToGlobal(at), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at, menu->mapToGlobal(at),
                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(menu, &release);
            if (menu->isVisible()) {
                ADD_FAILURE() << "the menu item was not taken";
                menu->close();
            }
        });
        return reading;
    }

    testing_support::ScopedEnglishTexts texts;
    testing_support::ScopedEnv cameras{"NORVI_SYNTHETIC_CAMERAS", "4"};
    std::vector<std::string> opened;
    platform::ScopedHelpOpener help{[this](const std::string& path) {
        opened.push_back(path);
        return true;
    }};
    FakeTray* tray = nullptr;
    platform::ScopedTrayIconFactory trays{[this](QObject*) {
        auto icon = std::make_unique<FakeTray>();
        tray = icon.get();
        return icon;
    }};
    std::vector<int> pauses;
    testing_support::TempDir program;
    testing_support::FakeStorage storage;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 6, 14, 10, 30, 0)};
    dvr::DvrEnvironment env{program.str() + "/", platform::RegistryStore(program.file("r.ini"))};
};

TEST_F(MainWindowUseTest, CaptionsAndStatePicturesFollowEveryCommand) {
    struct Step {
        const char* name;
        std::function<void(CDvrMainDlg&)> command;
        const char* caption;
        int state;  // 0 no camera, 1 live, 2 recording, 3 motion, 4 present but off
    };
    const Step steps[] = {
        {"start-up", [](CDvrMainDlg&) {}, "Connect", 4},
        {"ON", [](CDvrMainDlg& d) { d.OnCameraOn(); }, "ON", 1},
        {"REC", [](CDvrMainDlg& d) { d.OnRecord(); }, "Record", 2},
        {"REC again", [](CDvrMainDlg& d) { d.OnRecord(); }, "ON", 1},
        {"MOTION", [](CDvrMainDlg& d) { d.OnMotion(); }, "Motion", 3},
        {"MOTION again", [](CDvrMainDlg& d) { d.OnMotion(); }, "ON", 1},
        {"M/R", [](CDvrMainDlg& d) { d.OnRecordMotion(); }, "M/R", 2},
        {"M/R again", [](CDvrMainDlg& d) { d.OnRecordMotion(); }, "ON", 1},
        {"OFF", [](CDvrMainDlg& d) { d.OnCameraOff(); }, "OFF", 4},
    };
    // The skin's pictures of each channel's state, written out: no camera, live, recording,
    // motion, present but off.
    constexpr int kStatePictures[4][5] = {
        {155, 156, 157, 158, 273},
        {159, 160, 161, 162, 274},
        {163, 164, 165, 166, 275},
        {167, 168, 169, 170, 276},
    };
    auto dialog = Start();
    for (int ch = 1; ch <= 4; ++ch) {
        dialog->OnChannel(ch);
        for (const Step& step : steps) {
            SCOPED_TRACE(testing_support::Numbered(std::string(step.name) + " on channel ", ch));
            step.command(*dialog);
            EXPECT_EQ(Caption(*dialog, ch), step.caption);
            EXPECT_TRUE(Shows(dialog->Control(dvr::IDC_STATE_PICTURE1 + ch - 1),
                              kStatePictures[ch - 1][step.state]));
        }
    }
    EXPECT_TRUE(boxes.empty());
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, DiskGaugeLightsTheFreeShare) {
    auto dialog = Start();  // the fake drive is half free
    dialog->UpdateDiskGauge();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // (50 + 10) / 10: the first six segments show free space.
        EXPECT_TRUE(Shows(dialog->Control(dvr::IDC_GAUGE1 + i),
                          i < 6 ? dvr::kGaugeFreeBitmap : dvr::kGaugeUsedBitmap));
    }
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, WindowSystemCloseAsksLikeTheExitButton) {
    auto dialog = Start();
    bool ended = false;
    QObject::connect(dialog.get(), &CDvrMainDlg::Ended, [&ended] { ended = true; });

    dialog->OnLock();
    dialog->close();  // what the title-bar X and Alt+F4 send
    Pump(50);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The VEXO DVR server is locked, so you cannot change functions. ");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->ShutDownDone());

    dialog->OnUnlock();
    boxes.clear();
    answer = platform::IDNO;
    dialog->close();
    Pump(50);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to exit VEXO DVR?");
    EXPECT_EQ(boxes[0].caption, "VEXO DVR Exit");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(Log().find("program exit"), std::string::npos);

    answer = platform::IDYES;
    dialog->close();
    Pump(50);
    EXPECT_TRUE(ended);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_NE(Log().find("SYS- program exit"), std::string::npos);
}

TEST_F(MainWindowUseTest, TrayButtonHidesTheWindowAndTheFileKeepsGrowing) {
    auto dialog = std::make_unique<CDvrMainDlg>(std::move(env));
    ASSERT_TRUE(dialog->OnInitDialog());
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->OnRecord();
    dialog->OnChannel(2);
    dialog->OnCameraOn();
    const std::string folder = program.str() + "/Media_Data/2026061410/CH1";
    auto recordingSize = [&folder] {
        std::uintmax_t size = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            size += entry.file_size();
        }
        return size;
    };

    std::vector<std::uintmax_t> sizes;
    bool hiddenWhileRunning = false;
    QString tip;
    int noticesShown = 0;
    QTimer::singleShot(200, dialog.get(), [&] {
        dialog->OnTrayButton();
        hiddenWhileRunning = !dialog->isVisible() && tray != nullptr && tray->visible;
        tip = tray != nullptr ? tray->Tip() : QString();
        noticesShown = dvr::CPopupNotifyWnd::OpenCount();
        sizes.push_back(recordingSize());
    });
    // Past the notice's life: the last window closing must not end the program either.
    QTimer::singleShot(7000, dialog.get(), [&] { sizes.push_back(recordingSize()); });
    QTimer::singleShot(7100, dialog.get(), [&] {
        tray->onActivated(platform::TrayActivation::DoubleClick);  // back from the tray
    });
    QTimer::singleShot(7200, dialog.get(), [&] {
        answer = platform::IDYES;
        dialog->OnTrayButton();
        dialog->OnTrayCommand(dvr::ID_TRAY_EXIT);
    });
    // Only against a hang; it goes with the window, so it never fires into a later test.
    QTimer::singleShot(30000, dialog.get(), [&] { dialog->CloseInOrder(); });

    EXPECT_EQ(dvr::RunMainWindow(*dialog), 0);
    EXPECT_TRUE(hiddenWhileRunning);
    // Cameras 3 and 4 are merely off: they can be turned on.
    EXPECT_EQ(tip, "VEXO DVR\nCH1 : Record\nCH2 : ON\nCH3 : OFF\nCH4 : OFF");
    EXPECT_EQ(noticesShown, 1);
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_GT(sizes[1], sizes[0]);  // recorded on while hidden
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Do you want to exit VEXO DVR?");
    EXPECT_FALSE(tray->visible);
    const std::string log = Log();
    const std::size_t stop = log.find(":CH1-Video recording stop");
    const std::size_t exit = log.find(":SYS- program exit");
    ASSERT_NE(stop, std::string::npos);
    ASSERT_NE(exit, std::string::npos);
    EXPECT_LT(stop, exit);
}

// Open and Exit take the icon down, so they must wait until the icon's own event has been
// delivered: a slot connected after the window's sees the icon still up and nothing done yet.
TEST_F(MainWindowUseTest, TrayMenuCommandsRunAfterTheIconsEventReturned) {
    platform::ScopedTrayIconFactory desktop{
        [](QObject* owner) { return std::make_unique<PresentSystemTray>(owner); }};
    auto dialog = Start();
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    dialog->OnRecord();
    answer = platform::IDYES;

    struct Row {
        const char* name;
        QSystemTrayIcon::ActivationReason reason;
        const char* item;  // chosen from the menu; none for a double click
        bool shownAfter;
    };
    const Row rows[] = {
        {"menu Open", QSystemTrayIcon::Context, "Open", true},
        {"double click", QSystemTrayIcon::DoubleClick, "", true},
        {"menu Exit", QSystemTrayIcon::Context, "Exit", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dialog->OnTrayButton();
        ASSERT_FALSE(dialog->isVisible());
        auto* icon = dialog->findChild<QSystemTrayIcon*>();
        ASSERT_NE(icon, nullptr);
        ASSERT_TRUE(icon->isVisible());
        bool untouchedWhileDelivered = false;
        const QMetaObject::Connection after =
            QObject::connect(icon, &QSystemTrayIcon::activated, [&] {
                untouchedWhileDelivered =
                    icon->isVisible() && !dialog->isVisible() && !dialog->ShutDownDone();
            });
        std::shared_ptr<Reading> reading;
        if (row.reason == QSystemTrayIcon::Context) {
            reading = ReadNextMenu(row.item);
        }
        emit icon->activated(row.reason);
        QObject::disconnect(after);
        EXPECT_TRUE(untouchedWhileDelivered);
        if (reading) {
            EXPECT_EQ(reading->items, (std::vector<std::string>{"Alert stop", "Open", "Exit"}));
        }
        Pump(50);
        EXPECT_EQ(dialog->isVisible(), row.shownAfter);
        EXPECT_FALSE(icon->isVisible());
    }
    EXPECT_TRUE(dialog->ShutDownDone());
    const std::string log = Log();
    EXPECT_LT(log.find(":CH1-Video recording stop"), log.find(":SYS- program exit"));
    EXPECT_NE(log.find(":SYS- program exit"), std::string::npos);
}

// A second start of the program while the window is in the notification area opens it as the
// icon's Open does: after the password when the system is locked, with the icon taken down.
TEST_F(MainWindowUseTest, ASecondStartOpensTheWindowFromTheTrayAsOpenDoes) {
    env.claimCaption = true;  // the second start finds this window by its caption
    auto dialog = Start();
    for (const bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "unlocked");
        if (locked) {
            dialog->OnLock();
        }
        dialog->OnTrayButton();
        ASSERT_FALSE(dialog->isVisible());
        ASSERT_TRUE(tray->visible);
        auto second = std::async(std::launch::async, [] {
            return platform::WindowDirectory::ActivateExisting(dvr::kMainCaption, 5000);
        });
        EXPECT_TRUE(testing_support::PumpUntil([&] {
            return second.wait_for(std::chrono::seconds(0)) == std::future_status::ready &&
                   dialog->isVisible();
        })) << "the window stays hidden";
        EXPECT_TRUE(second.get());
        EXPECT_FALSE(tray->visible);
        EXPECT_FALSE(dialog->InTray());
        EXPECT_EQ(dialog->m_lock.locked, 0);
        EXPECT_EQ(Log().find(":SYS- Unlocking system") != std::string::npos, locked) << Log();
    }
    dialog->CloseInOrder();
}

// M/R whose file cannot be opened (a file stands where the hour's folder goes): the error is
// logged, the mode does not stay on without its recording, and the close stops nothing.
TEST_F(MainWindowUseTest, MotionDuringARecordingThatCannotBeginLeavesNothingToStop) {
    std::filesystem::create_directories(program.str() + "/Media_Data");
    testing_support::WriteFileBytes(program.str() + "/Media_Data/2026061410", "not a folder");
    auto dialog = Start();
    dialog->OnChannel(2);
    dialog->OnCameraOn();
    dialog->OnRecordMotion();
    EXPECT_EQ(dialog->m_channels.recording[2], 0);
    EXPECT_EQ(dialog->m_channels.motionDuringRecording[2], 0);
    EXPECT_EQ(dialog->m_channels.motionOn[2], 0);
    EXPECT_EQ(Caption(*dialog, 2), "ON");
    dialog->CloseInOrder();
    const std::string log = Log();
    EXPECT_NE(log.find(":CH2- error: "), std::string::npos) << log;
    EXPECT_EQ(log.find("during recording"), std::string::npos) << log;
}

TEST_F(MainWindowUseTest, TrayButtonRefusesWhileRotatingAndTheTipFitsTheIcon) {
    auto dialog = Start();
    dialog->OnChannel(1);
    dialog->OnMenuCommand(dvr::ID_POPUP_CAMERA_ON);
    dialog->OnRotation();
    boxes.clear();
    dialog->OnTrayButton();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Channel rotation is on. \nFirst, stop currently-working channel rotation.");
    EXPECT_TRUE(dialog->isVisible());
    dialog->OnRotation();

    answer = platform::IDYES;
    dialog->OnMenuCommand(dvr::ID_POPUP_RECORD_MOTION_ALL_START);
    dialog->OnTrayButton();
    ASSERT_NE(tray, nullptr);
    // Four channels in the combined mode say more than the icon holds.
    EXPECT_EQ(tray->Tip().toStdString(),
              std::string("VEXO DVR\nCH1 : Recording detecting\nCH2 : Recording detecting\nCH"));
    dialog->OnTrayCommand(dvr::ID_TRAY_OPEN);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(tray->visible);
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, ClicksOnThePanesGoThroughTheWindowsRules) {
    testing_support::ScopedEnv twoCameras("NORVI_SYNTHETIC_CAMERAS", "2");
    auto dialog = Start();

    // No camera was ever on: the menu still offers to switch cameras on.
    EXPECT_EQ(RightClick(dialog->Pane(1)),
              (std::vector<std::string>{"CH1 : CH1", "KELDO RZX-4 Camera", "Resolution : 320*240",
                                        "video speed : 10 / video recording speed : 5", "Camera On",
                                        "All camera On"}));
    // A pane without a device shows no menu and leaves the selection alone.
    EXPECT_TRUE(RightClick(dialog->Pane(3)).empty());
    EXPECT_EQ(dialog->m_screen.selectedChannel, 1);

    RightClick(dialog->Pane(1), "All camera On");
    EXPECT_EQ(dialog->m_channels.cameraOn[1], 1);
    EXPECT_EQ(dialog->m_channels.cameraOn[2], 1);

    // A double click on a split pane enlarges its channel.
    DoubleClick(dialog->Pane(2));
    EXPECT_EQ(dialog->m_screen.enlarged[2], 1);
    EXPECT_EQ(dialog->PaneSlot(2), dvr::IDC_BIG_PANE);
    // While enlarged, only the big pane opens a menu: the enlarged channel's.
    EXPECT_TRUE(RightClick(dialog->Pane(1)).empty());
    const std::vector<std::string> menu = RightClick(dialog->Pane(2), "The regular screen");
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0], "CH2 : CH2");
    EXPECT_EQ(dialog->m_screen.enlarged[2], 0);
    EXPECT_EQ(dialog->PaneSlot(2), dvr::IDC_SPLIT_PANE1 + 1);
    // The captions and the remote viewers' markers are back beside the split view.
    for (int id : {dvr::IDC_STATUS_LABEL2, dvr::IDC_REMOTE_LABEL2, dvr::IDC_EVENT_LIST}) {
        EXPECT_TRUE(dialog->Control(id)->isVisible()) << id;
    }

    // A double click anywhere leaves the enlargement.
    DoubleClick(dialog->Pane(1));
    EXPECT_EQ(dialog->m_screen.enlarged[1], 1);
    DoubleClick(dialog->Control(dvr::IDC_CLOCK));
    EXPECT_EQ(dialog->m_screen.enlarged[1], 0);

    // A double click stops the rotation.
    dialog->OnRotation();
    ASSERT_EQ(dialog->m_screen.rotationOn, 1);
    DoubleClick(dialog->Pane(1));
    EXPECT_EQ(dialog->m_screen.rotationOn, 0);

    // The docked strip's small panes do not enlarge.
    dialog->OnSmall();
    ASSERT_EQ(dialog->m_screen.dockedStrip, 1);
    DoubleClick(dialog->Pane(1));
    EXPECT_EQ(dialog->m_screen.enlarged[1], 0);
    RightClick(dialog->Pane(1), "The regular screen");
    EXPECT_EQ(dialog->m_screen.dockedStrip, 0);

    const std::string log = Log();
    for (const char* line : {":CH2-Start screen enlargement", ":CH2-Stop screen enlargement",
                             ":CH1-Stop screen enlargement", ":SYS-Stop Rotation"}) {
        EXPECT_NE(log.find(std::string("122026-06-14 10:30:00") + line), std::string::npos) << line;
    }
    // The list shows them too, each under its time line.
    const auto& lines = dialog->EventLines().Lines();
    EXPECT_EQ(lines[0], " [06/14 10:30:00] SYS");
    EXPECT_EQ(lines[1], " Stop Rotation");
    boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
                               [](const auto& box) { return box.caption == "Circulation"; }),
                boxes.end());
    EXPECT_TRUE(boxes.empty()) << boxes[0].text;
    dialog->CloseInOrder();
}

// ROTATE from an enlarged channel: every step shows the next channel alone under its own name,
// as a double click on it would; leaving the rotation shows all four names again.
TEST_F(MainWindowUseTest, RotationShowsTheNameOfTheChannelShown) {
    auto dialog = Start();
    RightClick(dialog->Pane(1), "All camera On");
    DoubleClick(dialog->Pane(1));
    ASSERT_EQ(dialog->m_screen.enlarged[1], 1);
    const int nameLabels[] = {dvr::IDC_NAME_LABEL1, dvr::IDC_NAME_LABEL2, dvr::IDC_NAME_LABEL3,
                              dvr::IDC_NAME_LABEL4};
    const auto shownNames = [&] {
        std::vector<std::string> names;
        for (int id : nameLabels) {
            if (dialog->Control(id)->isVisible()) {
                names.push_back(qobject_cast<QLabel*>(dialog->Control(id))->text().toStdString());
            }
        }
        return names;
    };
    EXPECT_EQ(shownNames(), std::vector<std::string>{"CH1"});
    dialog->OnRotation();
    ASSERT_EQ(dialog->m_screen.rotationOn, 1);
    for (int shown : {2, 3, 4, 1, 2}) {
        SCOPED_TRACE(shown);
        dialog->OnTimer(dvr::IDT_ROTATION);
        EXPECT_EQ(dialog->PaneSlot(shown), dvr::IDC_BIG_PANE);
        EXPECT_EQ(shownNames(), std::vector<std::string>{"CH" + std::to_string(shown)});
    }
    dialog->OnRotation();
    EXPECT_EQ(shownNames(), (std::vector<std::string>{"CH1", "CH2", "CH3", "CH4"}));
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, AllChannelCommandsAskOnceAndALockedSystemSaysSoOnce) {
    auto dialog = Start();
    dialog->OnChannel(1);
    dialog->OnMenuCommand(dvr::ID_POPUP_CAMERA_ON);
    dialog->OnLock();
    dialog->OnMenuCommand(dvr::ID_POPUP_MOTION_ALL);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Program locking.");
    dialog->OnUnlock();

    struct Case {
        int id;
        const char* caption;
        std::vector<int> pauses;
    };
    const Case cases[] = {
        {dvr::ID_POPUP_MOTION_ALL, "all channel motion detection start.", {}},
        {dvr::ID_POPUP_STOP_MOTION_ALL, "all channels detection stop.", {200, 200, 200, 200}},
        {dvr::ID_POPUP_RECORD_MOTION_ALL_START,
         "Motion detection start during recording all channels",
         {200, 200, 200, 200}},
        {dvr::ID_POPUP_RECORD_MOTION_ALL_STOP,
         "Motion detection stop during recording all channels",
         {200, 200, 200, 200}},
    };
    answer = platform::IDYES;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        boxes.clear();
        pauses.clear();
        dialog->OnMenuCommand(c.id);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, c.caption);
        EXPECT_EQ(boxes[0].buttons, platform::MB_YESNO);
        EXPECT_EQ(pauses, c.pauses);
    }
    for (int ch = 1; ch <= 4; ++ch) {
        EXPECT_EQ(dialog->m_channels.motionOn[ch], 0);
        EXPECT_EQ(dialog->m_channels.recording[ch], 0);
    }
    // No: nothing happens.
    answer = platform::IDNO;
    dialog->OnMenuCommand(dvr::ID_POPUP_RECORD_ALL);
    EXPECT_EQ(dialog->m_channels.recording[1], 0);
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, KeysHelpAndFullScreen) {
    auto dialog = Start();
    dialog->OnChannel(3);
    dialog->OnCameraOn();

    // Where the guide is missing (the test's program folder has none), the user hears why.
    Key(dialog->Control(dvr::IDC_CLOCK), Qt::Key_F1);
    EXPECT_TRUE(opened.empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "The user guide is not in the program folder:\n" + program.str() + "/NORVI.html");
    EXPECT_EQ(boxes[0].caption, "help guide");
    opened.clear();
    boxes.clear();
    testing_support::WriteFileBytes(program.str() + "/NORVI.html", "<html></html>");

    // Esc and Enter never close the window.
    Key(dialog->Pane(3), Qt::Key_Escape);
    Key(dialog->Control(dvr::IDC_EXIT), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(boxes.empty());

    dialog->OnMenuCommand(dvr::ID_POPUP_FULL_SCREEN);
    ASSERT_EQ(dialog->FullScreenChannel(), 3);
    EXPECT_EQ(dialog->Pane(3)->geometry(), dialog->screen()->geometry());
    // F1 in full screen opens the guide first and leaves full screen alone.
    Key(dialog->Pane(3), Qt::Key_F1);
    EXPECT_EQ(opened, std::vector<std::string>{program.str() + "/NORVI.html"});
    EXPECT_EQ(dialog->FullScreenChannel(), 3);
    Key(dialog->Pane(3), Qt::Key_Control);  // the program's own keep-awake presses
    EXPECT_EQ(dialog->FullScreenChannel(), 3);
    Key(dialog->Pane(3), Qt::Key_Space);
    EXPECT_EQ(dialog->FullScreenChannel(), 0);
    EXPECT_EQ(dialog->Pane(3)->geometry(), dialog->Control(dvr::IDC_SPLIT_PANE1 + 2)->geometry());
    const std::string log = Log();
    EXPECT_NE(log.find(":CH3-Start full screen mode"), std::string::npos);
    EXPECT_NE(log.find(":CH3-Release full screen mode"), std::string::npos);
    EXPECT_TRUE(boxes.empty());
    dialog->CloseInOrder();
}

// SMALL clicked with the pointer on it hides under the pointer as the window docks; back in
// the regular window it shows its own picture, not the highlight it had when it went.
TEST_F(MainWindowUseTest, SmallShowsItsOwnPictureAfterDockingAndBack) {
    auto dialog = Start();
    QWidget* small = dialog->Control(dvr::IDC_SMALL);
    QWidget* large = dialog->Control(dvr::IDC_LARGE);
    ASSERT_NE(small, nullptr);
    ASSERT_NE(large, nullptr);
    const QImage normal = small->grab().toImage();
    const auto pointAt = [](QWidget* button) {
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        QEnterEvent enter(at, at, button->mapToGlobal(at));
        QCoreApplication::sendEvent(button, &enter);
    };
    const auto click = [](QWidget* button) {
        Click(button, QEvent::MouseButtonPress, Qt::LeftButton);
        Click(button, QEvent::MouseButtonRelease, Qt::LeftButton);
    };
    pointAt(small);
    ASSERT_TRUE(small->grab().toImage() != normal) << "no highlight under the pointer";

    click(small);
    ASSERT_EQ(dialog->m_screen.dockedStrip, 1);
    ASSERT_TRUE(small->isHidden());
    pointAt(large);
    click(large);
    ASSERT_EQ(dialog->m_screen.dockedStrip, 0);
    ASSERT_TRUE(small->isVisible());
    EXPECT_TRUE(small->grab().toImage() == normal) << "SMALL keeps its highlight";
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, ClockTickBlinksTheAlarmAndKeepsTheScreenAwake) {
    int pulses = 0;
    platform::ScopedKeepAwake awake([&pulses] { ++pulses; });
    auto dialog = Start();
    dialog->m_alarm.soundingChannel = 2;  // an alarm sounds
    dialog->Control(dvr::IDC_ALARM_PICTURE)->show();
    dialog->OnClockTick();  // 10:30:00, an even second and a new minute
    EXPECT_EQ(pulses, 1);
    EXPECT_TRUE(Shows(dialog->Control(dvr::IDC_ALARM_PICTURE), dvr::kAlarmLitBitmap));
    clock.Advance(1);
    dialog->OnClockTick();
    EXPECT_TRUE(Shows(dialog->Control(dvr::IDC_ALARM_PICTURE), dvr::kAlarmIdleBitmap));
    EXPECT_EQ(pulses, 1);
    clock.Advance(59);
    dialog->OnClockTick();
    EXPECT_EQ(pulses, 2);
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, StartUpGivesTheWindowItsIconAndDragging) {
    auto dialog = Start();
    EXPECT_FALSE(dialog->windowIcon().isNull());
    EXPECT_TRUE(dialog->DragMove());
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, SetupChangesTheCameraAtOnce) {
    auto dialog = Start();
    dialog->OnChannel(1);
    dialog->OnCameraOn();
    Pump(500);
    auto meanLevel = [&dialog] {
        const QImage picture = dialog->Pane(1)->grab().toImage();
        long long sum = 0;
        for (int y = 0; y < picture.height(); y += 4) {
            for (int x = 0; x < picture.width(); x += 4) {
                sum += qGray(picture.pixel(x, y));
            }
        }
        return sum / ((picture.height() / 4) * (picture.width() / 4));
    };
    const long long before = meanLevel();

    std::vector<std::string> settings;
    long long during = 0;
    QTimer::singleShot(0, dialog.get(), [&] {
        auto* setup = qobject_cast<dvr::CCameraSettingsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(setup, nullptr);
        for (QLabel* label : setup->findChildren<QLabel*>()) {
            settings.push_back(label->text().toStdString());
        }
        auto* brightness = qobject_cast<QSlider*>(setup->Editor(platform::kControlBrightness));
        ASSERT_NE(brightness, nullptr);
        brightness->setValue(80);
        Pump(500);
        during = meanLevel();
        Shoot(*setup, "setup_dialog");
        setup->RestoreDefaults();
        setup->accept();
    });
    dialog->OnCameraSetup();
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Brightness"), settings.end());
    EXPECT_NE(std::find(settings.begin(), settings.end(), "Contrast"), settings.end());
    EXPECT_GT(during, before + 40);
    Pump(500);
    EXPECT_LT(meanLevel(), before + 10);  // the defaults came back
    const std::string log = Log();
    const std::size_t setup = log.find(":CH1-Camera setup");
    ASSERT_NE(setup, std::string::npos);
    EXPECT_NE(log.find(":CH1-Exit camera setting", setup), std::string::npos);

    // A recording channel is not set up.
    dialog->OnRecord();
    dialog->OnCameraSetup();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.substr(0, 21), "First, stop channel t");
    dialog->CloseInOrder();
}

TEST_F(MainWindowUseTest, EventListShowsTheNewestEventsInTheSkin) {
    auto dialog = Start();
    dialog->OnChannel(1);
    for (int i = 0; i < 4; ++i) {
        dialog->OnCameraOn();
        clock.Advance(1);
        dialog->OnCameraOff();
        clock.Advance(1);
    }
    auto* list = qobject_cast<QListWidget*>(dialog->Control(dvr::IDC_EVENT_LIST));
    ASSERT_EQ(list->count(), 14);
    EXPECT_EQ(list->item(0)->text(), " [06/14 10:30:07] Ch1");
    EXPECT_EQ(list->item(1)->text(), " CH Off");
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(list->textElideMode(), Qt::ElideRight);
    EXPECT_NE(list->item(0)->foreground().color(), list->item(1)->foreground().color());
    Pump(100);
    Shoot(*dialog, "main_event_list_full");
    dialog->CloseInOrder();
}

}  // namespace
