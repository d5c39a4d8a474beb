// The main window's look without the recorder behind it: every control from the layout table
// on the skin, in a plausible state. Pictures of the normal view, the cut-off panel and the
// docked strip go to <build>/screenshots for people to look at.
#include "dvr/shell/skin_skeleton.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QPainter>

#include "dvr/core/control_ids.h"
#include "dvr/shell/colour_label.h"
#include "dvr/shell/digital_clock.h"
#include "dvr/shell/hover_button.h"
#include "dvr/shell/main_window_layout.h"
#include "dvr/shell/skin_bitmaps.h"
#include "dvr/shell/skin_button.h"
#include "dvr/shell/skin_dialog.h"
#include "tests/support/test_support.h"

namespace dvr {
namespace {

// The result of mkpath is ignored here. A folder that could not be made shows up when the caller's
// save assertion fails.
QString ScreenshotPath(const QString& name) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name);
}

// A stand-in for a live camera picture: sky, ground, a box and the burned-in time stamp.
QPixmap FakeCameraPicture(QSize size, int channel) {
    QPixmap picture(size);
    QPainter p(&picture);
    // The stops at 0.55 and 0.56 jump from light to dark within one percent of the height, which
    // draws a sharp horizon.
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(70, 96, 128));
    sky.setColorAt(0.55, QColor(150, 165, 175));
    sky.setColorAt(0.56, QColor(72, 78, 70));
    sky.setColorAt(1, QColor(40, 44, 40));
    p.fillRect(picture.rect(), sky);
    // The box moves 20 pixels right per channel, so each channel's picture looks different.
    p.fillRect(QRect(size.width() / 5 + channel * 20, size.height() / 3, size.width() / 3,
                     size.height() / 3),
               QColor(120, 110, 96));
    p.fillRect(QRect(size.width() / 5 + channel * 20 + 20, size.height() / 2, 24, 40),
               QColor(60, 50, 40));
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setPixelSize(12);
    p.setFont(font);
    // The seconds are 7 plus the channel, padded to two digits with a zero: channel 1 shows
    // 10:31:08.
    p.drawText(
        QRect(6, 4, size.width() - 12, 16), Qt::AlignLeft,
        QString("2024-06-14 10:31:%1  CH%2").arg(7 + channel, 2, 10, QChar('0')).arg(channel));
    return picture;
}

template <typename T>
T* Control(std::map<int, QWidget*>& controls, int id) {
    // at throws for an id not in the map. qobject_cast gives null when the widget is not a T,
    // which the expectation records before the null is returned.
    auto* widget = qobject_cast<T*>(controls.at(id));
    EXPECT_NE(widget, nullptr) << id;
    return widget;
}

// The recorder a minute after start: channels 1-3 on (1 recording, 3 watching for motion),
// channel 4 present but off, channel 2 selected, an alarm sounding.
void PutInRunningState(CSkinDialog& dialog, std::map<int, QWidget*>& controls) {
    const char* names[] = {"Entrance", "Parking", "Lobby", "Warehouse"};
    const int nameIds[] = {IDC_NAME_LABEL1, IDC_NAME_LABEL2, IDC_NAME_LABEL3, IDC_NAME_LABEL4};
    const int statusIds[] = {IDC_STATUS_LABEL1, IDC_STATUS_LABEL2, IDC_STATUS_LABEL3,
                             IDC_STATUS_LABEL4};
    const int remoteIds[] = {IDC_REMOTE_LABEL1, IDC_REMOTE_LABEL2, IDC_REMOTE_LABEL3,
                             IDC_REMOTE_LABEL4};
    const char* status[] = {"Record", "ON", "Motion", "OFF"};
    const char* remote[] = {"Web", "", "", ""};
    // These are the state indexes passed to StateBitmapId for channels 1 to 4, in order.
    const int states[] = {2, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        Control<QLabel>(controls, nameIds[i])->setText(names[i]);
        Control<QLabel>(controls, statusIds[i])->setText(status[i]);
        Control<QLabel>(controls, remoteIds[i])->setText(remote[i]);
        Control<QLabel>(controls, IDC_STATE_PICTURE1 + i)
            ->setPixmap(LoadSkinBitmap(StateBitmapId(i + 1, states[i])));
        // Only channels 1-3 are on, so channel 4's pane gets no video.
        if (i < 3) {
            // The video window of a camera that is on covers its pane.
            auto* video = new QLabel(&dialog);
            const QRect pane = controls.at(IDC_SPLIT_PANE1 + i)->geometry();
            video->setGeometry(pane);
            video->setPixmap(FakeCameraPicture(pane.size(), i + 1));
            // Lowering the video keeps the controls placed over its pane drawn on top of it.
            video->lower();
        }
    }
    Control<QLabel>(controls, IDC_FREE_SPACE_LABEL)->setText("123.4");
    Control<QLabel>(controls, IDC_EXIT_TIME_LABEL)->setText("23:30");
    Control<CDigitalClock>(controls, IDC_CLOCK)->SetText("10:31:07");
    for (int i = 0; i < 10; ++i) {
        Control<QLabel>(controls, IDC_GAUGE1 + i)
            ->setPixmap(LoadSkinBitmap(i < 7 ? kGaugeFreeBitmap : kGaugeUsedBitmap));
    }
    // The normal and pressed channel buttons share one rect, so swapping which one is visible
    // marks channel 2 as selected.
    controls.at(IDC_CHANNEL2)->hide();
    controls.at(IDC_CHANNEL2_PRESSED)->show();
    auto* alarm = Control<CSkinButton>(controls, IDC_ALARM_PICTURE);
    alarm->show();
    alarm->SetPressed();
    auto* list = Control<QListWidget>(controls, IDC_EVENT_LIST);
    for (const char* line : {" [06/14 10:30:02] SYS", " Program start", " [06/14 10:30:05] Ch1",
                             " CH On", " [06/14 10:30:09] Ch1", " Recording start",
                             " [06/14 10:31:02] Ch3", " Motion detected"}) {
        list->addItem(line);
    }
    // The dark base and light text are set through the palette and apply to the items already
    // added.
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(0x0c, 0x0f, 0x13));
    palette.setColor(QPalette::Text, QColor(0xc8, 0xd2, 0xdc));
    list->setPalette(palette);
    list->setFrameShape(QFrame::NoFrame);
    QFont small = list->font();
    small.setPixelSize(10);
    list->setFont(small);
    auto* group = Control<QGroupBox>(controls, IDC_EVENT_GROUP);
    group->setFlat(true);
    group->setStyleSheet("QGroupBox { border: 0; }");
    // A channel with motion a moment ago: its name shows in white like the others.
    dialog.ensurePolished();
}

TEST(SkinSkeleton, MainWindowIsBuiltFromTheLayoutTableAndPhotographed) {
    // English texts stay active for the whole test, which the tooltip check below relies on.
    testing_support::ScopedEnglishTexts english;
    CSkinDialog dialog;
    auto controls = BuildMainSkeleton(dialog);
    ASSERT_TRUE(dialog.HasSkin());
    // Exactly one widget is expected per table entry.
    ASSERT_EQ(controls.size(), MainWindowControls().size());
    for (const MainControl& c : MainWindowControls()) {
        QWidget* widget = controls.at(c.id);
        EXPECT_EQ(widget->geometry(), c.Rect()) << c.id;
        // isVisibleTo compares against the dialog, so it works even though the dialog itself is
        // never shown on screen.
        EXPECT_EQ(widget->isVisibleTo(&dialog), c.shownAtStart) << c.id;
    }
    EXPECT_EQ(Control<CHoverButton>(controls, IDC_CAMERA_ON)->ToolTipText(), "Camera On");
    EXPECT_EQ(Control<CColorLabel>(controls, IDC_STATUS_LABEL1)->TextColor(), QColor(0, 0, 150));

    PutInRunningState(dialog, controls);
    // grab renders the dialog off screen at its current size.
    const QImage shot = dialog.grab().toImage();
    ASSERT_EQ(shot.size(), QSize(kMainLayoutWidth, kMainLayoutHeight));
    ASSERT_TRUE(shot.save(ScreenshotPath("main_skeleton.png")));
    // The skin shows where no control stands, and the buttons are drawn over it.
    const QImage skin = LoadSkinBitmap(kMainSkinBitmap).toImage();
    // Point (645, 300) is expected to have no control over it, so the skin shows through
    // unchanged.
    EXPECT_EQ(shot.pixelColor(645, 300), skin.pixelColor(645, 300));
    const QPoint onButton = FindMainControl(IDC_PLAYER)->Rect().center();
    // The player button's centre must differ from the skin, which shows the button was drawn over
    // it.
    EXPECT_NE(shot.pixelColor(onButton), skin.pixelColor(onButton));

    // The side panel cut off.
    dialog.resize(kMainPanelCut, kMainLayoutHeight);
    ASSERT_TRUE(dialog.grab().save(ScreenshotPath("main_skeleton_panel_cut.png")));

    // The docked strip, as docking leaves it.
    for (int id : {IDC_EXIT, IDC_SMALL, IDC_TRAY, IDC_ALARM_PICTURE, IDC_NAME_LABEL3}) {
        controls.at(id)->hide();
    }
    for (int id : std::initializer_list<int>{
             IDC_STRIP_BACKGROUND, IDC_STRIP_PANE1, IDC_STRIP_PANE1 + 1, IDC_STRIP_PANE1 + 2,
             IDC_STRIP_PANE1 + 3, IDC_LARGE, IDC_STRIP_ALARM_PICTURE}) {
        controls.at(id)->show();
    }
    // The strip's alarm picture takes the place of the main one, so it is pressed the same way.
    Control<CSkinButton>(controls, IDC_STRIP_ALARM_PICTURE)->SetPressed();
    // Only three strip panes get video, matching channels 1-3 being on.
    for (int i = 0; i < 3; ++i) {
        auto* video = new QLabel(&dialog);
        // The pane rect comes from the layout table rather than from the widget.
        const QRect pane = FindMainControl(IDC_STRIP_PANE1 + i)->Rect();
        video->setGeometry(pane);
        video->setPixmap(FakeCameraPicture(pane.size(), i + 1));
    }
    // Narrowing to the strip width leaves only the docked bar in the picture.
    dialog.resize(kDockedStripWidth, kMainLayoutHeight);
    ASSERT_TRUE(dialog.grab().save(ScreenshotPath("main_skeleton_docked.png")));
}

}  // namespace
}  // namespace dvr
