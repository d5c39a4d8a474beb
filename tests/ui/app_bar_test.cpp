// The docked strip's edge reservation, without a window manager to ask.
#include "platform/ui/app_bar.h"

#include <gtest/gtest.h>

#include <QWidget>

namespace {

TEST(AppBarTest, WithoutX11NothingIsReserved) {
    QWidget window;
    EXPECT_FALSE(platform::ReserveRightEdge(nullptr, 161));
    // The tests run on the offscreen platform: there is no window manager to ask.
    EXPECT_FALSE(platform::ReserveRightEdge(&window, 161));
}

}  // namespace
