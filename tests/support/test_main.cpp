// Runs every test inside one Qt application, with HOME, the XDG folders and the runtime
// folder pointed at a private temporary folder, so no test touches the real user's files.
// The core suite runs in a QCoreApplication (no display at all); the window suite, built with
// NORVI_TESTS_WITH_WINDOWS, in a QApplication.
#include <gtest/gtest.h>
#include <unistd.h>

#ifdef NORVI_TESTS_WITH_WINDOWS
#include <QApplication>

#include "platform/ui/help_viewer.h"
#include "platform/ui/keep_awake.h"
#include "tests/ui/open_notices.h"
using TestApplication = QApplication;

namespace {
// A notice stays up for seconds after the window that raised it has gone; tests that count the
// open notices must not see those of an earlier test.
class CloseLeftNotices : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ui_testing::CloseOpenNotices(); }
};
}  // namespace
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/message_box.h"
#include "platform/power.h"
#include "tests/support/ended_at_box.h"

namespace {
std::filesystem::path MakePrivateHome() {
    auto base =
        std::filesystem::temp_directory_path() / ("norvi-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(base / "tmp");
    std::filesystem::create_directories(base / "config");
    std::filesystem::create_directories(base / "runtime");
    std::filesystem::permissions(base / "runtime", std::filesystem::perms::owner_all);
    return base;
}
}  // namespace

int main(int argc, char** argv) {
    const auto home = MakePrivateHome();
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
    setenv("TZ", "UTC", 1);
    tzset();
    if (!std::getenv("QT_QPA_PLATFORM")) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    TestApplication app(argc, argv);
    // No test may ever turn the machine off.
    platform::ScopedPowerOff noPowerOff([] { return true; });
    // Nor end the test process at a box after a window's close: the test sees it as an
    // exception, and one no test expects fails that test.
    platform::ScopedProgramEnding noProcessEnd(
        [](int code) { throw testing_support::EndedAtBox{code}; });
#ifdef NORVI_TESTS_WITH_WINDOWS
    // Nor open the desktop's browser or touch the screen saver of the desktop it runs on.
    platform::ScopedHelpOpener noBrowser([](const std::string&) { return true; });
    platform::ScopedKeepAwake noScreenSaver([] {});
#endif
    ::testing::InitGoogleTest(&argc, argv);
#ifdef NORVI_TESTS_WITH_WINDOWS
    ::testing::UnitTest::GetInstance()->listeners().Append(new CloseLeftNotices);
#endif
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
    return result;
}
