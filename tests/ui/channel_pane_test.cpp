#include "dvr/shell/channel_pane.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "dvr/shell/pane_picture.h"
#include "dvr/shell/pane_repaint_tick.h"

namespace {

// A bottom-up BGR frame whose picture has four quadrants: red top left, green top right, blue
// bottom left, white bottom right.
std::vector<uint8_t> QuadrantFrame(int width, int height) {
    std::vector<uint8_t> frame(size_t(width) * height * 3);
    for (int row = 0; row < height; ++row) {
        const bool top = row >= height / 2;  // buffer row 0 is the bottom line
        for (int x = 0; x < width; ++x) {
            const bool left = x < width / 2;
            uint8_t* p = &frame[(size_t(row) * width + x) * 3];
            const QColor c = top ? (left ? Qt::red : Qt::green) : (left ? Qt::blue : Qt::white);
            p[0] = uint8_t(c.blue());
            p[1] = uint8_t(c.green());
            p[2] = uint8_t(c.red());
        }
    }
    return frame;
}

// The picture the pane shows: each pixel the frame pixel under its centre, upright, opaque.
TEST(PanePictureTest, EveryPixelIsTheFramePixelUnderItsCentre) {
    const struct {
        int width, height, targetWidth, targetHeight;
    } cases[] = {
        {640, 480, 313, 254},  // a split pane
        {640, 480, 640, 480},  // one to one
        {320, 240, 161, 138},  // a docked-strip pane
        {640, 480, 320, 240},  // the last columns' loads would pass the row's end
        {640, 480, 639, 479},
        {640, 480, 140, 100},  // columns too far apart for two in one load
        {640, 480, 1, 1},
        {320, 240, 700, 500},  // larger than the frame: many columns on the last pixel
        {7, 5, 3, 9},
    };
    std::mt19937 random(5);
    for (const auto& c : cases) {
        // Exactly the frame's bytes, so a read past its end shows under the address sanitizer.
        std::vector<uint8_t> frame(size_t(c.width) * c.height * 3);
        for (uint8_t& byte : frame) {
            byte = uint8_t(random());
        }
        dvr::PanePicture picture;
        picture.Scale(frame.data(), c.width, c.height, c.targetWidth, c.targetHeight);
        // The vector implementation, where the processor has it, and the plain one agree.
        dvr::PanePicture portable;
        portable.Scale(frame.data(), c.width, c.height, c.targetWidth, c.targetHeight,
                       dvr::motion::KernelPath::Portable);
        ASSERT_EQ(picture.Width(), c.targetWidth);
        ASSERT_EQ(picture.Height(), c.targetHeight);
        int wrong = 0;
        for (int y = 0; y < c.targetHeight; ++y) {
            const int pictureRow = (2 * y + 1) * c.height / (2 * c.targetHeight);
            const int row = c.height - 1 - pictureRow;
            for (int x = 0; x < c.targetWidth; ++x) {
                const int column = (2 * x + 1) * c.width / (2 * c.targetWidth);
                const uint8_t* p = &frame[(size_t(row) * c.width + column) * 3];
                const uint32_t expected = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
                wrong += picture.Pixels()[size_t(y) * c.targetWidth + x] != expected ? 1 : 0;
            }
        }
        EXPECT_EQ(wrong, 0) << c.width << "x" << c.height << " to " << c.targetWidth << "x"
                            << c.targetHeight;
        EXPECT_TRUE(std::equal(picture.Pixels(),
                               picture.Pixels() + size_t(c.targetWidth) * c.targetHeight,
                               portable.Pixels()));
    }
    dvr::PanePicture picture;
    picture.Scale(nullptr, 640, 480, 10, 10);
    EXPECT_TRUE(picture.Empty());
}

// What the user sees: the frame upright, in its colours, filling the pane at every pane size;
// after Clear the empty pane again.
TEST(ChannelPaneTest, ShowsTheFrameUprightFillingThePane) {
    const struct {
        int frameWidth, frameHeight, paneWidth, paneHeight;
    } cases[] = {
        {640, 480, 313, 254}, {320, 240, 313, 254}, {640, 480, 700, 520}, {640, 480, 161, 138}};
    for (const auto& c : cases) {
        dvr::CChannelPane pane(1);
        pane.resize(c.paneWidth, c.paneHeight);
        const std::vector<uint8_t> frame = QuadrantFrame(c.frameWidth, c.frameHeight);
        pane.ShowFrame(frame.data(), c.frameWidth, c.frameHeight);
        QCoreApplication::processEvents();
        const QImage shown = pane.grab().toImage();
        ASSERT_EQ(shown.size(), QSize(c.paneWidth, c.paneHeight));
        const int w = c.paneWidth;
        const int h = c.paneHeight;
        const std::string label = std::to_string(w) + "x" + std::to_string(h);
        EXPECT_EQ(shown.pixelColor(w / 4, h / 4), QColor(Qt::red)) << label;
        EXPECT_EQ(shown.pixelColor(3 * w / 4, h / 4), QColor(Qt::green)) << label;
        EXPECT_EQ(shown.pixelColor(w / 4, 3 * h / 4), QColor(Qt::blue)) << label;
        EXPECT_EQ(shown.pixelColor(3 * w / 4, 3 * h / 4), QColor(Qt::white)) << label;
        // The corners too: the picture reaches every edge.
        EXPECT_EQ(shown.pixelColor(0, 0), QColor(Qt::red)) << label;
        EXPECT_EQ(shown.pixelColor(w - 1, h - 1), QColor(Qt::white)) << label;

        pane.Clear();
        EXPECT_EQ(pane.grab().toImage().pixelColor(0, 0), QColor(8, 10, 14)) << label;
    }
}

// Frames come on a streaming thread while the UI thread paints and resizes the pane, as the
// layouts do: every frame is taken, and once the stream ends the pane shows its last frame at
// its new size.
TEST(ChannelPaneTest, FramesFromAStreamingThreadWhileThePanePaintsAndResizes) {
    dvr::CChannelPane pane(2);
    pane.resize(313, 254);
    pane.show();
    const std::vector<uint8_t> quadrants = QuadrantFrame(640, 480);
    std::vector<uint8_t> grey(quadrants.size(), 0x40);
    constexpr int kFrames = 200;
    std::atomic<bool> done{false};
    std::thread stream([&] {
        for (int i = 0; i < kFrames; ++i) {
            const std::vector<uint8_t>& frame = i + 1 < kFrames && i % 2 ? grey : quadrants;
            pane.ShowFrame(frame.data(), 640, 480);
        }
        done = true;
    });
    for (int round = 0; !done; ++round) {
        pane.resize(round % 2 ? 161 : 313, round % 2 ? 138 : 254);
        pane.repaint();
        QCoreApplication::processEvents();
    }
    stream.join();
    pane.resize(200, 150);
    pane.ShowFrame(quadrants.data(), 640, 480);  // the new size is the streaming thread's now
    QCoreApplication::processEvents();
    EXPECT_EQ(pane.FramesShown(), kFrames + 1);
    const QImage shown = pane.grab().toImage();
    ASSERT_EQ(shown.size(), QSize(200, 150));
    EXPECT_EQ(shown.pixelColor(50, 37), QColor(Qt::red));
    EXPECT_EQ(shown.pixelColor(150, 112), QColor(Qt::white));
}

// Four panes in one window on the shared tick, as the main window has them: frames from a
// streaming thread on two of them are painted on the tick, several frames in one paint, and the
// panes without a new frame are not painted again.
TEST(ChannelPaneTest, PanesRepaintOnOneSharedTickAndOnlyThoseWithANewFrame) {
    QWidget window;
    window.resize(640, 520);
    std::vector<dvr::CChannelPane*> panes;
    for (int i = 0; i < 4; ++i) {
        panes.push_back(new dvr::CChannelPane(i + 1, &window));
        panes.back()->setGeometry((i % 2) * 320, (i / 2) * 260, 313, 254);
    }
    auto* tick = new dvr::PaneRepaintTick(&window);  // after the panes: deleted after them
    for (dvr::CChannelPane* pane : panes) {
        pane->UseRepaintTick(tick);
        tick->Add(pane);
    }
    window.show();
    auto pumpUntil = [](const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return done();
    };
    // The first paints of the empty panes.
    ASSERT_TRUE(pumpUntil([&] { return panes[3]->Paints() > 0; }));
    std::vector<int> before;
    for (dvr::CChannelPane* pane : panes) {
        before.push_back(pane->Paints());
    }
    const std::vector<uint8_t> frame = QuadrantFrame(640, 480);
    constexpr int kFrames = 5;
    std::thread stream([&] {
        for (int i = 0; i < kFrames; ++i) {
            panes[0]->ShowFrame(frame.data(), 640, 480);
            panes[2]->ShowFrame(frame.data(), 640, 480);
        }
    });
    stream.join();
    ASSERT_TRUE(pumpUntil([&] { return tick->Ticks() >= 1 && panes[2]->Paints() > before[2]; }));
    // A tick later nothing more is owed.
    const int ticks = tick->Ticks();
    const auto settle = std::chrono::steady_clock::now() + std::chrono::milliseconds(3 * 40);
    while (std::chrono::steady_clock::now() < settle) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(tick->Ticks(), ticks);
    EXPECT_EQ(panes[0]->Paints() - before[0], 1);  // five frames, one paint
    EXPECT_EQ(panes[2]->Paints() - before[2], 1);
    EXPECT_EQ(panes[1]->Paints(), before[1]);
    EXPECT_EQ(panes[3]->Paints(), before[3]);
    EXPECT_EQ(panes[0]->grab().toImage().pixelColor(50, 50), QColor(Qt::red));
}

}  // namespace
