/*
 * Checks the caption registry that lets one process hold a window caption and answer activation
 * and copy-data requests over a local socket, then the single start of the built program, and the
 * rules for the folder that holds those sockets. Requests go out from a worker thread through
 * std::async while Pump keeps the test thread's Qt events running, because the registered holder
 * answers on that thread; blocking on the future alone would stall both sides. The folder tests
 * need root to hand a folder to another user and skip without it.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <thread>

#include "dvr/core/program_names.h"
#include "dvr/shell/main_dialog.h"
#include "platform/window_directory.h"
#include "settings_app/reload_request.h"
#include "tests/support/recorded_message_boxes.h"
#include "tests/support/test_support.h"

using platform::WindowDirectory;
using Result = platform::WindowDirectory::RegisterResult;

namespace {

// Runs the UI thread's events until the future is ready.
template <typename T>
T Pump(std::future<T>& future) {
    // The short wait keeps the loop turning; each processEvents lets the holder's socket handlers
    // on this thread read and answer the worker's request.
    while (future.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) {
        QCoreApplication::processEvents();
    }
    return future.get();
}

TEST(WindowDirectoryTest, OneHolderPerCaptionAndCopyDataReachesIt) {
    const std::string caption = "directory test window";
    WindowDirectory first;
    ASSERT_EQ(first.Register(caption), Result::Registered);
    WindowDirectory second;
    // The refusal comes from the caption itself, not the object: a second directory in the same
    // process is turned away while the first still holds it.
    EXPECT_EQ(second.Register(caption), Result::HeldElsewhere);

    int activated = 0;
    uint32_t gotKind = 0;
    QByteArray gotData;
    first.onActivate = [&] { ++activated; };
    first.onCopyData = [&](uint32_t dwData, const QByteArray& data) {
        gotKind = dwData;
        gotData = data;
        // The handler's return value becomes the sender's answer, so kind 1000 yields an engaged
        // optional holding true in the send below.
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
    // With nobody listening, SendCopyData gives an empty optional rather than false, which tells
    // "no holder" apart from "holder said no"; the 300 limit keeps the wait short.
    EXPECT_FALSE(WindowDirectory::SendCopyData(caption, 1000, {}, 300).has_value());
    EXPECT_EQ(second.Register(caption), Result::Registered);  // free once the holder is gone
}

TEST(WindowDirectoryTest, MalformedMessagesAreDropped) {
    const std::string caption = "directory garbage window";
    WindowDirectory window;
    ASSERT_EQ(window.Register(caption), Result::Registered);
    bool called = false;
    window.onCopyData = [&](uint32_t, const QByteArray&) { return called = true; };
    auto send = std::async(std::launch::async, [&] {
        QLocalSocket socket;
        // SocketPath is dereferenced directly, so it must resolve for this caption.
        socket.connectToServer(QString::fromStdString(*WindowDirectory::SocketPath(caption)));
        if (!socket.waitForConnected(2000)) {
            return false;
        }
        // The frame is written by hand, bypassing SendCopyData, and its declared size is never
        // followed by data; the test passes only if the holder drops it without calling
        // onCopyData.
        socket.write(QByteArray("\x02\0\0\0\0\0\0\0\xff\xff\xff\xff", 12));  // 4 GiB claimed
        socket.waitForBytesWritten(2000);
        // Waiting for the holder to close the connection gives it time to read and discard the
        // frame before called is checked.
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
    // A missing binary skips the test instead of failing it.
    if (!std::filesystem::exists(binary.toStdString())) {
        GTEST_SKIP() << "NORVI program not built";
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The offscreen platform lets both starts run without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // A program killed by an earlier run of this test left its socket file: the wait below
    // would end at once and the second start race the first for the caption.
    const std::string socket = *WindowDirectory::SocketPath(dvr::kMainCaption);
    std::filesystem::remove(socket);
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(binary, {});
    ASSERT_TRUE(first.waitForStarted(5000));
    // The first program holds the caption from its first moment; it now waits at the password.
    for (int i = 0; i < 200 && !std::filesystem::exists(socket); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(std::filesystem::exists(socket));

    QProcess second;
    second.setProcessEnvironment(env);
    second.start(binary, {});
    // An exit code of 0 with the first still running shows the second handed over to the holder
    // instead of taking the caption.
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // Killing leaves the socket file behind, which is why it is removed before the first start.
    first.kill();
    first.waitForFinished(5000);
}

// Without a runtime folder the sockets live in <temp>/norvi-<uid>, a name anyone can take first.
constexpr uid_t kStranger = 65534;

// One folder state: prepare builds it at the folder path, using the second path as a spare place
// for a link target, and accepted says whether ClaimPrivateFolder must succeed.
struct FolderCase {
    const char* name;
    std::function<void(const std::filesystem::path& folder, const std::filesystem::path& other)>
        prepare;
    bool accepted;
};

TEST(SocketFolderTest, OnlyAPrivateFolderOfOurOwnIsTaken) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can hand a folder to another user";
    }
    namespace fs = std::filesystem;
    // Only a missing folder, which gets created, and our own 0700 folder pass; a wider mode,
    // another owner, a link even to a good folder, and a plain file are all refused.
    const FolderCase cases[] = {
        {"missing: made 0700", [](const fs::path&, const fs::path&) {}, true},
        {"ours 0700",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0700);
         },
         true},
        {"ours 0755",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             ::chmod(f.c_str(), 0755);
         },
         false},
        {"a stranger's 0700",
         [](const fs::path& f, const fs::path&) {
             fs::create_directory(f);
             ::chown(f.c_str(), kStranger, kStranger);
         },
         false},
        {"a link to our own 0700 folder",
         [](const fs::path& f, const fs::path& other) {
             fs::create_directory(other);
             ::chmod(other.c_str(), 0700);
             fs::create_directory_symlink(other, f);
         },
         false},
        {"a file",
         [](const fs::path& f, const fs::path&) {
             testing_support::WriteFileBytes(f.string(), "x");
         },
         false},
    };
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir temp;
        // A fresh temporary folder for each case keeps one case's leftovers from deciding the
        // next.
        const fs::path folder = temp.path() / "norvi-1";
        c.prepare(folder, temp.path() / "elsewhere");
        std::string error;
        const std::optional<std::string> claimed = platform::ClaimPrivateFolder(folder, &error);
        EXPECT_EQ(claimed.has_value(), c.accepted) << error;
        if (c.accepted) {
            struct stat st {};
            // lstat rather than stat checks the path itself, so a link would not be judged by its
            // target; masking with 07777 keeps the setuid, setgid and sticky bits, so the mode
            // must be exactly 0700.
            ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0700u);
        } else {
            // Every refusal must name the folder in its error text.
            EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
        }
    }
}

// The recorder refuses to start on a stranger's folder (it does not take it for a first copy
// of itself), and a reload request never reaches whoever listens there.
TEST(SocketFolderTest, AStrangersFolderStopsTheRecorderAndGetsNoReload) {
    testing_support::ScopedEnglishTexts texts;
    testing_support::TempDir temp;
    // With no runtime folder and TMPDIR pointed at temp, the sockets must live in
    // temp/norvi-<euid>, the path built below.
    testing_support::ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    testing_support::ScopedEnv tempRoot("TMPDIR", temp.str().c_str());
    const std::string folder = temp.str() + "/norvi-" + std::to_string(::geteuid());

    // Someone answers as the recorder from that folder before it is handed to a stranger.
    WindowDirectory impostor;
    // Registering first creates the folder as ours with a listener inside; the chown then hands it
    // to the stranger while that listener stays.
    ASSERT_EQ(impostor.Register(dvr::kMainCaption), Result::Registered);
    bool reached = false;
    impostor.onCopyData = [&](uint32_t, const QByteArray&) { return reached = true; };
    if (::chown(folder.c_str(), kStranger, kStranger) != 0) {
        GTEST_SKIP() << "only root can hand a folder to another user";
    }

    auto reload =
        std::async(std::launch::async, [] { return trendlomark::RequestRecorderReload(500); });
    EXPECT_EQ(Pump(reload), trendlomark::ReloadResult::NotRunning);
    EXPECT_FALSE(reached);

    testing_support::RecordedMessageBoxes boxes;
    testing_support::TempDir program;
    testing_support::TempDir config;
    dvr::DvrEnvironment env(program.str() + "/", platform::RegistryStore(config.file("r.ini")));
    // With claimCaption the dialog tries the caption while it is constructed; the rejected folder
    // ends it with exit code 1, and it does not count as another copy running.
    env.claimCaption = true;
    dvr::CDvrMainDlg dialog(std::move(env));
    EXPECT_TRUE(dialog.EndRequested());
    EXPECT_FALSE(dialog.AnotherInstanceRuns());
    EXPECT_EQ(dialog.ExitCode(), 1);
    EXPECT_FALSE(dialog.OnInitDialog());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].text.find("not a private folder of yours"), std::string::npos);
    // The box names the owner by uid, here kStranger's 65534.
    EXPECT_NE(boxes.boxes[0].text.find(folder + " belongs to user 65534"), std::string::npos)
        << boxes.boxes[0].text;
    ::chown(folder.c_str(), ::geteuid(), ::getegid());
}

}  // namespace
