// The pop-up notice: where it stands at each step, how notices open side by side, and that it
// goes away by itself. Also writes a picture of a fully risen notice for people to look at.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

#include "dvr/shell/popup_notify_wnd.h"
#include "tests/ui/open_notices.h"

namespace dvr {
namespace {

const QRect kWorkArea(0, 0, 800, 600);

TEST(NoticeMotion, RisesStaysAndSinks) {
    NoticeMotion motion(kWorkArea, 150, 100, 0, 3000);
    EXPECT_EQ(motion.Geometry(), QRect(640, 600, 150, 0));  // 10 pixels in from the right
    EXPECT_EQ(motion.FullGeometry(), QRect(640, 500, 150, 100));
    int steps = 0;
    const auto stepTo = [&](int target) {
        bool alive = true;
        while (steps < target) {
            alive = motion.Step();
            ++steps;
        }
        return alive;
    };
    stepTo(1);
    EXPECT_EQ(motion.Geometry(), QRect(640, 595, 150, 5));
    stepTo(19);
    EXPECT_EQ(motion.Geometry().top(), 505);
    stepTo(20);  // 400 ms: fully shown
    EXPECT_EQ(motion.Geometry(), motion.FullGeometry());
    stepTo(150);  // 3000 ms is not yet past the display time
    EXPECT_TRUE(motion.Rising());
    EXPECT_EQ(motion.Geometry(), motion.FullGeometry());
    EXPECT_TRUE(stepTo(151));
    EXPECT_FALSE(motion.Rising());
    EXPECT_EQ(motion.Geometry().top(), 505);
    EXPECT_TRUE(stepTo(169));
    EXPECT_EQ(motion.Geometry().height(), 5);
    EXPECT_FALSE(stepTo(170));
    EXPECT_EQ(motion.Geometry().height(), 0);
    EXPECT_EQ(motion.ElapsedMs(), 170 * NoticeMotion::kStepMs);
}

TEST(NoticeMotion, AShortDisplayTimeSinksBeforeTheNoticeIsFullyShown) {
    NoticeMotion motion(kWorkArea, 150, 100, 0, 100);
    int highest = 0;
    int steps = 0;
    while (motion.Step()) {
        highest = std::max(highest, motion.Geometry().height());
        ++steps;
    }
    EXPECT_EQ(highest, 25);  // five steps up, then down again
    EXPECT_EQ(steps + 1, 10);
}

TEST(NoticeMotion, EachOpenNoticeMovesTheNextTenPixelsLeft) {
    for (int open = 0; open < 4; ++open) {
        NoticeMotion motion(QRect(100, 50, 1000, 700), 150, 100, open, 3000);
        EXPECT_EQ(motion.FullGeometry(), QRect(1100 - 10 - 10 * open - 150, 650, 150, 100));
    }
}

// Runs a notice to its end and lets it delete itself.
void RunOut(CPopupNotifyWnd* notice) {
    for (int i = 0; i < 10000; ++i) {
        notice->Step();
        if (!notice->isVisible()) {
            break;
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(PopupNotifyWnd, NoticesStandSideBySideAndGoAwayByThemselves) {
    ui_testing::CloseOpenNotices();  // another test's notice would stand beside these
    ASSERT_EQ(CPopupNotifyWnd::OpenCount(), 0);
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    QPointer<CPopupNotifyWnd> first = new CPopupNotifyWnd(150, 100);
    first->SetText("first");
    first->SetDuration(1);
    first->Show();
    QPointer<CPopupNotifyWnd> second = new CPopupNotifyWnd(150, 100);
    second->SetDuration(1);
    second->Show();
    EXPECT_EQ(CPopupNotifyWnd::OpenCount(), 2);
    first->Step();
    second->Step();
    EXPECT_TRUE(first->isVisible());
    EXPECT_FALSE(first->isActiveWindow());
    EXPECT_EQ(first->geometry(),
              QRect(work.x() + work.width() - 160, work.bottom() + 1 - 5, 150, 5));
    EXPECT_EQ(second->geometry().left(), first->geometry().left() - 10);

    RunOut(first);
    RunOut(second);
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_EQ(CPopupNotifyWnd::OpenCount(), 0);

    QPointer<CPopupNotifyWnd> again = new CPopupNotifyWnd(150, 100);
    again->Show();
    EXPECT_EQ(again->Motion()->FullGeometry().left(), work.x() + work.width() - 160);
    RunOut(again);
    EXPECT_TRUE(again.isNull());
}

TEST(PopupNotifyWnd, ScreenshotOfARisenNotice) {
    auto* notice = new CPopupNotifyWnd(150, 100);
    notice->SetText(" [06/14 10:31:07] Ch2\nCamera trouble is occurred.");
    notice->SetDuration(3);
    notice->Show();
    for (int i = 0; i < 20; ++i) {
        notice->Step();
    }
    ASSERT_EQ(notice->height(), 100);
    const QImage image = notice->grab().toImage();
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("../screenshots");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(image.save(QDir(folder).filePath("notice.png")));
    // The gradient runs from blue at the top to white at the bottom.
    EXPECT_EQ(image.pixelColor(75, 20), QColor(100, 100, 255));
    EXPECT_GT(image.pixelColor(75, 97).blue(), 250);
    EXPECT_GT(image.pixelColor(75, 97).red(), 240);
    RunOut(notice);
}

}  // namespace
}  // namespace dvr
