#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "dvr/shell/main_dialog.h"
#include "platform/window_directory.h"

using platform::WindowDirectory;

namespace {

// Runs the UI thread's events until the future is ready.
template <typename T>
T Pump(std::future<T>& future) {
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return future.get();
}

TEST(WindowDirectoryTest, OneHolderPerCaptionAndCopyDataReachesIt) {
    const std::string caption = "directory test window";
    WindowDirectory first;
    ASSERT_TRUE(first.Register(caption));
    WindowDirectory second;
    EXPECT_FALSE(second.Register(caption));

    int activated = 0;
    uint32_t gotKind = 0;
    QByteArray gotData;
    first.onActivate = [&] { ++activated; };
    first.onCopyData = [&](uint32_t dwData, const QByteArray& data) {
        gotKind = dwData;
        gotData = data;
        return dwData == 1000;
    };
    auto activate = std::async(std::launch::async,
                               [&] { return WindowDirectory::ActivateExisting(caption, 2000); });
    EXPECT_TRUE(Pump(activate));
    EXPECT_EQ(activated, 1);
    auto send = std::async(std::launch::async, [&] {
        return WindowDirectory::SendCopyData(caption, 1000, QByteArray("reload", 6));
    });
    EXPECT_EQ(Pump(send), std::optional<bool>(true));
    EXPECT_EQ(gotKind, 1000u);
    EXPECT_EQ(gotData, QByteArray("reload"));

    first.Unregister();
    EXPECT_FALSE(WindowDirectory::SendCopyData(caption, 1000, {}, 300).has_value());
    EXPECT_TRUE(second.Register(caption));  // free again once the holder is gone
}

TEST(WindowDirectoryTest, MalformedMessagesAreDropped) {
    const std::string caption = "directory garbage window";
    WindowDirectory window;
    ASSERT_TRUE(window.Register(caption));
    bool called = false;
    window.onCopyData = [&](uint32_t, const QByteArray&) { return called = true; };
    auto send = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(WindowDirectory::SocketPath(caption)));
        if (!socket.waitForConnected(2000)) {
            return false;
        }
        socket.write(QByteArray("\x02\0\0\0\0\0\0\0\xff\xff\xff\xff", 12));  // 4 GiB claimed
        socket.waitForBytesWritten(2000);
        socket.waitForDisconnected(2000);
        return true;
    });
    EXPECT_TRUE(Pump(send));
    EXPECT_FALSE(called);
}

// A second start of the real program brings the first to the front and exits with 0.
TEST(SingleInstanceTest, SecondStartLeavesAtOnce) {
    // The build puts the program folder beside the tests' folder.
    const QString binary = QCoreApplication::applicationDirPath() + "/../program/NORVI.dll";
    if (!std::filesystem::exists(binary.toStdString())) {
        GTEST_SKIP() << "NORVI program not built";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(binary, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first program holds the caption from its first moment; it now waits at the password.
    const std::string socket = WindowDirectory::SocketPath(dvr::kMainCaption);
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(socket));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    first.kill();
    first.waitForFinished(5000);
}

}  // namespace
