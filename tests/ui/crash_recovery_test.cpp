// A recorder killed while four channels record leaves files that the next start finishes:
// every one gets its final name and plays. A recorder terminated while a box, a backup or a log
// search waits ends in order, and at once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>

#include "dvr/core/control_ids.h"
#include "dvr/core/event_log.h"
#include "dvr/playback/recording_search.h"
#include "dvr/playback/ui/backup_dlg.h"
#include "dvr/playback/ui/calendar_dlg.h"
#include "dvr/playback/ui/event_log_dlg.h"
#include "dvr/playback/ui/player_dlg.h"
#include "dvr/shell/app.h"
#include "dvr/shell/main_dialog.h"
#include "platform/message_box.h"
#include "platform/profile_file.h"
#include "platform/termination_signals.h"
#include "platform/ui/message_box_dialog.h"
#include "tests/support/avi_test_helpers.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kChildFolder = "NORVI_CRASH_TEST_FOLDER";
// "motion": the child runs motion detection (the synthetic objects always move) instead of
// recording, so every channel has a motion clip open.
constexpr const char* kChildMode = "NORVI_CRASH_TEST_MODE";

dvr::DvrEnvironment EnvironmentIn(const std::string& folder) {
    dvr::DvrEnvironment env(folder + "/", platform::RegistryStore(folder + "/registry.ini"));
    env.askPassword = [] { return std::optional<std::string>("plumo"); };
    env.claimCaption = false;
    return env;
}

std::vector<fs::path> FilesWith(const std::string& root, const std::string& extension) {
    std::vector<fs::path> files;
    if (!fs::exists(root)) {
        return files;
    }
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file() && entry.path().extension() == extension) {
            files.push_back(entry.path());
        }
    }
    return files;
}

// Prints the text of the message box that is up, for the parent test to read; false when none
// is up.
bool ReportModalBox() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        std::printf("box shown: %s\n", box->text().toStdString().c_str());
        std::fflush(stdout);
        return true;
    }
    return false;
}

// Once the event loop runs, `open` puts a box up; the parent test is then told what it says.
void OpenABoxAndReportIt(dvr::CDvrMainDlg& dialog, std::function<void()> open) {
    QTimer::singleShot(0, &dialog, [open = std::move(open)] {
        QTimer::singleShot(300, [] { ReportModalBox(); });
        open();
    });
}

// The tests below run only inside the child process of a test that kills or signals it: the
// recorder as the program runs it, in the folder the parent chose, ending as the program ends.
class CrashRecoveryChild : public ::testing::Test {
protected:
    void SetUp() override {
        if (folder == nullptr) {
            GTEST_SKIP() << "runs only as the recorder a crash or termination test ends";
        }
    }
    const char* folder = std::getenv(kChildFolder);
    testing_support::ScopedEnglishTexts texts;
    platform::ScopedProgramEnding realEnd{&platform::ExitProcessNow};
};

// Runs only inside the child process the test below starts: records on four channels until it
// is killed.
TEST_F(CrashRecoveryChild, RecordUntilKilled) {
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
    ASSERT_TRUE(dialog.OnInitDialog());
    const char* mode = std::getenv(kChildMode);
    const bool motion = mode != nullptr && std::string(mode) == "motion";
    for (int ch = 1; ch <= 4; ++ch) {
        dialog.OnChannel(ch);
        dialog.OnCameraOn();
        if (motion) {
            dialog.OnMotion();
        } else {
            dialog.OnRecord();
        }
    }
    // A termination signal closes the recorder in order, as a system shut-down would.
    bool closed = false;
    platform::OnTerminationSignal([&] {
        dialog.CloseInOrder();
        closed = true;
    });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!closed && std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs only inside the child process of the test below: the recorder as the program runs it,
// with its own message boxes, showing "Camera is already turned on" while four channels record.
TEST_F(CrashRecoveryChild, RecordWithABoxOpen) {
    dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
    ASSERT_TRUE(dialog.OnInitDialog());
    for (int ch = 1; ch <= 4; ++ch) {
        dialog.OnChannel(ch);
        dialog.OnCameraOn();
        dialog.OnRecord();
    }
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CloseOnTerminationSignal(dialog);
    OpenABoxAndReportIt(dialog, [&dialog] {
        dialog.OnCameraOn();  // channel 4 is on already
    });
    EXPECT_EQ(dvr::RunMainWindow(dialog), 0);
}

// Runs only inside the child process of the test below: the recorder as the program runs it,
// REC (or M/R in the mode "combined") on channel 1, which is reserved for 23 o'clock today: the
// reservation notice is up.
TEST_F(CrashRecoveryChild, RecordBehindTheScheduleNotice) {
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    {
        // The reservation starts in the last hour of today, so it lies ahead whatever the time.
        platform::ProfileFile file(std::string(folder) + "/DERUDUZI.dll");
        const std::string d = std::to_string(today.tm_wday + 1);
        file.WriteString("CH1", "FUNCTION" + d, "1");
        file.WriteString("CH1", "STARTTIME-" + d, "23");
        file.WriteString("CH1", "ENDTIME1-" + d, "100");
        file.WriteString("CH1", "ENDTIME2-" + d, "24");
    }
    dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
    ASSERT_TRUE(dialog.OnInitDialog());
    dialog.OnChannel(1);
    dialog.OnCameraOn();
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CloseOnTerminationSignal(dialog);
    const char* mode = std::getenv(kChildMode);
    const bool combined = mode != nullptr && std::string(mode) == "combined";
    OpenABoxAndReportIt(dialog, [&dialog, combined] {
        if (combined) {
            dialog.OnRecordMotion();
        } else {
            dialog.OnRecord();
        }
    });
    EXPECT_EQ(dvr::RunMainWindow(dialog), 0);
}

// Runs only inside the child process of the test below: a backup copy of one recording whose
// "finished" box is up.
TEST_F(CrashRecoveryChild, BackupBehindItsFinishedBox) {
    const std::string hour = "2026120903";
    const std::string name = playback_testing::RecordingName(hour, 1, 'S');
    const fs::path source = fs::path(folder) / "Media_Data" / hour / "CH1";
    fs::create_directories(source);
    testing_support::WriteFileBytes((source / name).string(), "recording");
    platform::ProfileFile(std::string(folder) + "/DERUDUZI.dll")
        .WriteString("Backup", "Dir", std::string(folder) + "/copies");
    dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
    ASSERT_TRUE(dialog.OnInitDialog());
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CloseOnTerminationSignal(dialog);
    dvr::CBackupDlg backup(dialog, std::string(folder) + "/Media_Data",
                           {dvr::RecordingRow{name.substr(0, 37), name, "CH1", 'S', "", hour}});
    backup.show();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&watch] {
        if (ReportModalBox()) {
            watch.stop();
        }
    });
    watch.start(100);
    QTimer::singleShot(0, &backup, [&backup] { backup.OnCopyStart(); });
    EXPECT_EQ(dvr::RunMainWindow(dialog), 0);
}

// Runs only inside the child process of the test below: the player's Custody on a recording of
// 1.5 GiB, copying into the remembered folder with "Directory save" unticked (so the folder is
// forgotten when the backup window closes); "copy started" is printed once it starts.
TEST_F(CrashRecoveryChild, BackupOfALargeRecording) {
    platform::ProfileFile(std::string(folder) + "/DERUDUZI.dll")
        .WriteString("Backup", "Dir", std::string(folder) + "/copies");
    dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
    ASSERT_TRUE(dialog.OnInitDialog());
    platform::ui::InstallWidgetMessageBoxes();
    dvr::CloseOnTerminationSignal(dialog);
    // Runs `step` on the window's loop once `ready` holds.
    const auto once = [&dialog](std::function<bool()> ready, std::function<void()> step) {
        auto* poll = new QTimer(&dialog);
        QObject::connect(poll, &QTimer::timeout, poll, [poll, ready, step] {
            if (ready()) {
                poll->stop();
                step();
            }
        });
        poll->start(20);
    };
    QTimer::singleShot(0, &dialog, [&] {
        dialog.OnPlayer();
        auto* player = static_cast<dvr::CPlayerDlg*>(dialog.PlayerWindow());
        // The recording stands in the last hour the player's search covers.
        const std::string date =
            static_cast<QLabel*>(player->Control(dvr::IDC_PLAYER_TO_DATE))->text().toStdString();
        const int hour =
            static_cast<QComboBox*>(player->Control(dvr::IDC_PLAYER_TO_HOUR))->currentIndex();
        char folderName[16];
        std::snprintf(folderName, sizeof folderName, "%s%s%s%02d", date.substr(0, 4).c_str(),
                      date.substr(5, 2).c_str(), date.substr(8, 2).c_str(), hour);
        const fs::path channel = fs::path(player->SearchRoot()) / folderName / "CH1";
        fs::create_directories(channel);
        ASSERT_TRUE(playback_testing::WriteSparseFile(
            (channel / playback_testing::RecordingName(folderName, 1, 'S')).string(), uint64_t(3)
                                                                                          << 29));
        static_cast<QAbstractButton*>(player->Control(dvr::IDC_PLAYER_SEARCH))->click();
        once([player] { return player->SearchesFinished() > 0; },
             [player, &once] {
                 player->List()->selectRow(0);
                 once(
                     [] {
                         return qobject_cast<dvr::CBackupDlg*>(QApplication::activeModalWidget()) !=
                                nullptr;
                     },
                     [] {
                         auto* backup =
                             qobject_cast<dvr::CBackupDlg*>(QApplication::activeModalWidget());
                         static_cast<QAbstractButton*>(backup->Control(dvr::IDC_BACKUP_KEEP_TARGET))
                             ->click();
                         static_cast<QAbstractButton*>(backup->Control(dvr::IDC_BACKUP_START))
                             ->click();
                         std::printf("copy started\n");
                         std::fflush(stdout);
                     });
                 static_cast<QAbstractButton*>(player->Control(dvr::IDC_PLAYER_KEEP))->click();
             });
    });
    EXPECT_EQ(dvr::RunMainWindow(dialog), 0);
}

// Runs only inside the child process of the test below: the recorder as the program runs it, its
// event-log viewer searching from yesterday, whose day file stops answering (a network disk that
// hung; here a pipe whose writer wrote two lines and went quiet).
TEST_F(CrashRecoveryChild, LogSearchOnADayFileThatStopsAnswering) {
    const std::time_t now = std::time(nullptr);
    std::tm yesterday{};
    localtime_r(&now, &yesterday);
    yesterday.tm_mday -= 1;
    yesterday.tm_hour = 12;
    std::mktime(&yesterday);
    char name[32];
    std::strftime(name, sizeof name, "%Y%m%d.dat", &yesterday);
    fs::create_directories(std::string(folder) + "/LOG");
    const std::string pipe = std::string(folder) + "/LOG/" + name;
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const int holder = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int writer = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    std::string lines;
    for (int second : {1, 2}) {
        yesterday.tm_sec = second;
        lines += dvr::EventLogWriter::FormatLine(12, 0, " piped", yesterday) + "\r\n";
    }
    ASSERT_EQ(::write(writer, lines.data(), lines.size()), ssize_t(lines.size()));

    {
        dvr::CDvrMainDlg dialog(EnvironmentIn(folder));
        ASSERT_TRUE(dialog.OnInitDialog());
        platform::ui::InstallWidgetMessageBoxes();
        dvr::CloseOnTerminationSignal(dialog);
        QTimer watch;
        QTimer::singleShot(0, &dialog, [&] {
            dialog.OnEventLog();
            auto* viewer = qobject_cast<dvr::CEventLogDlg*>(dialog.EventLogWindow());
            ASSERT_NE(viewer, nullptr);
            // The calendar pop-up of the first date: yesterday picked in it.
            QTimer::singleShot(100, [&yesterday] {
                for (QWidget* window : QApplication::topLevelWidgets()) {
                    if (auto* calendar = qobject_cast<dvr::CCalendarDlg*>(window)) {
                        calendar->Calendar()->setSelectedDate(QDate(
                            yesterday.tm_year + 1900, yesterday.tm_mon + 1, yesterday.tm_mday));
                        calendar->OnSelectDate();
                    }
                }
            });
            static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_FROM_CALENDAR))->click();
            static_cast<QAbstractButton*>(viewer->Control(dvr::IDC_LOG_SEARCH))->click();
            // Told once the search has run for a second: the day files are read in a moment.
            QObject::connect(&watch, &QTimer::timeout, [viewer, &watch, ticks = 0]() mutable {
                if (!viewer->SearchRunning()) {
                    std::printf("search ended: %d rows\n", viewer->RowCount());
                    watch.stop();
                } else if (++ticks == 10) {
                    std::printf("search waits: %d rows\n", viewer->RowCount());
                }
                std::fflush(stdout);
            });
            watch.start(100);
        });
        EXPECT_EQ(dvr::RunMainWindow(dialog), 0);
    }  // the window goes with its viewer, as at the program's end: the pipe still open
    ::close(writer);
    ::close(holder);
}

// Starts this test program again as the child that runs CrashRecoveryChild.`childTest` in
// `folder` with `cameras` synthetic cameras; `mode` (when given) tells it what the channels do.
void StartChild(QProcess& child, const std::string& folder, const char* childTest,
                const char* cameras, const char* mode = nullptr) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kChildFolder, QString::fromStdString(folder));
    if (mode != nullptr) {
        env.insert(kChildMode, mode);
    }
    env.insert("NORVI_SYNTHETIC_CAMERAS", cameras);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QString("--gtest_filter=CrashRecoveryChild.") + childTest});
    ASSERT_TRUE(child.waitForStarted(10000));
}

// Starts the recording child and waits until all four files hold a few seconds of video.
void StartRecorder(QProcess& child, const std::string& folder, const char* mode = "record",
                   const char* childTest = "RecordUntilKilled") {
    ASSERT_NO_FATAL_FAILURE(StartChild(child, folder, childTest, "4", mode));
    const std::string root = folder + "/Media_Data";
    bool recording = false;
    for (int i = 0; i < 600 && !recording; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto open = FilesWith(root, ".avi");
        recording =
            open.size() == 4 && std::all_of(open.begin(), open.end(), [](const fs::path& p) {
                std::error_code ec;
                return fs::file_size(p, ec) > 40'000;
            });
    }
    ASSERT_TRUE(recording) << child.readAllStandardOutput().toStdString();
    std::this_thread::sleep_for(std::chrono::seconds(2));
}

// Reads the child's output into `out` until it reports the box that says `shown`, for up to
// `tries` tenths of a second.
void AwaitTheBox(QProcess& child, const std::string& shown, int tries, std::string& out) {
    for (int i = 0; i < tries && out.find(shown) == std::string::npos; ++i) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput().toStdString();
    }
    ASSERT_NE(out.find(shown), std::string::npos) << out;
}

// A termination signal, as a system shut-down sends it, while the box is up: the child ends
// within `waitMs` with exit code 0. `out` is what it printed so far.
void TerminateBehindTheBox(QProcess& child, int waitMs, const std::string& out) {
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(waitMs)) << "the box kept the recorder alive";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0) << out << child.readAllStandardOutput().toStdString();
}

// Every day log of the recorder in `folder`, one after the other.
std::string DayLogs(const std::string& folder) {
    std::string log;
    for (const auto& file : FilesWith(folder + "/LOG", ".dat")) {
        log += testing_support::ReadFileBytes(file.string());
    }
    return log;
}

// The files written in some folders, in the order the kernel saw them written.
class WriteOrder {
public:
    explicit WriteOrder(const std::vector<std::string>& folders)
        : watch_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        for (const std::string& folder : folders) {
            folders_[inotify_add_watch(watch_, folder.c_str(),
                                       IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_TO)] = folder;
        }
    }
    ~WriteOrder() { ::close(watch_); }
    WriteOrder(const WriteOrder&) = delete;
    WriteOrder& operator=(const WriteOrder&) = delete;

    // Every write since the last call, as "<folder>/<name>", oldest first.
    std::vector<std::string> Writes() {
        std::vector<std::string> writes;
        alignas(inotify_event) char buffer[1 << 16];
        for (ssize_t got; (got = ::read(watch_, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0) {
                    writes.push_back(folders_[event->wd] + "/" + event->name);
                }
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return writes;
    }

private:
    int watch_;
    std::map<int, std::string> folders_;
};

// "program exit" is the last line the recorder logged.
void ExpectProgramExitLast(const std::string& log) {
    const std::string exit = "SYS- program exit\r\n";
    ASSERT_GE(log.size(), exit.size()) << log;
    EXPECT_EQ(log.substr(log.size() - exit.size()), exit) << log;
}

void ExpectFourFinishedFiles(const std::string& root, char kind = 'S') {
    EXPECT_TRUE(FilesWith(root, ".avi").empty());
    EXPECT_TRUE(FilesWith(root, ".motion").empty());  // no marker stays behind
    const auto finished = FilesWith(root, ".VEXO");
    ASSERT_EQ(finished.size(), 4u);
    for (const fs::path& file : finished) {
        SCOPED_TRACE(file.string());
        EXPECT_EQ(file.filename().string().substr(36, 6), std::string(1, kind) + ".VEXO");
        const auto decoded = avi_testing::DecodeFile(file.string());
        EXPECT_TRUE(decoded.ok);
        EXPECT_GE(decoded.frames.size(), 10u);  // 5 frames a second for several seconds
        if (const auto probed = avi_testing::Probe(file.string())) {
            EXPECT_TRUE(probed->ok) << probed->errors;
            EXPECT_EQ(probed->frames, int(decoded.frames.size()));
        }
    }
}

TEST(CrashRecoveryTest, KilledRecorderFilesAreFinishedAndPlay) {
    testing_support::TempDir dir;
    const std::string root = dir.str() + "/Media_Data";
    QProcess child;
    StartRecorder(child, dir.str());
    child.kill();  // SIGKILL: no close, no index
    ASSERT_TRUE(child.waitForFinished(10000));
    ASSERT_EQ(FilesWith(root, ".avi").size(), 4u);
    // And one that an earlier kill left before its first frame: no footage in it.
    fs::create_directories(root + "/2026010100/CH1");
    testing_support::WriteFileBytes(root + "/2026010100/CH1/2026-01-01 00h00m00s.avi", "RIFF");

    // The next start finishes them; the one after finds nothing left open.
    testing_support::ScopedEnglishTexts texts;
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    for (int start = 0; start < 2; ++start) {
        dvr::CDvrMainDlg restarted(EnvironmentIn(dir.str()));
        ASSERT_TRUE(restarted.OnInitDialog());
    }  // the window waits for the repairs before it goes
    ExpectFourFinishedFiles(root);
    // One line for the abnormal end, one for each file repaired, one for the empty file removed.
    const std::string log = DayLogs(dir.str());
    const auto count = [&log](const std::string& text) {
        std::size_t found = 0;
        for (std::size_t at = log.find(text); at != std::string::npos;
             at = log.find(text, at + 1)) {
            ++found;
        }
        return found;
    };
    EXPECT_EQ(count("SYS- The program did not end normally last time. Files left open: 5\r\n"), 1u)
        << log;
    EXPECT_EQ(count("did not end normally"), 1u) << log;
    EXPECT_EQ(count("SYS- Recording repaired "), 4u) << log;
    EXPECT_EQ(count("SYS- Recording without a whole frame removed " + root +
                    "/2026010100/CH1/2026-01-01 00h00m00s.avi\r\n"),
              1u)
        << log;
}

// Motion clips stay clips: killed while four clips are open, the next start names them "M";
// terminated while four are open, the ordered close does.
TEST(CrashRecoveryTest, MotionClipsStayClipsThroughAKillAndAnExit) {
    testing_support::TempDir killed;
    {
        QProcess child;
        StartRecorder(child, killed.str(), "motion");
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10000));
    }
    testing_support::ScopedEnglishTexts texts;
    platform::ScopedMessageBoxAnswerer quiet([](const platform::MessageBoxCall&) { return 1; });
    {
        dvr::CDvrMainDlg restarted(EnvironmentIn(killed.str()));
        ASSERT_TRUE(restarted.OnInitDialog());
    }
    ExpectFourFinishedFiles(killed.str() + "/Media_Data", 'M');

    testing_support::TempDir terminated;
    QProcess child;
    StartRecorder(child, terminated.str(), "motion");
    child.terminate();
    ASSERT_TRUE(child.waitForFinished(20000));
    ExpectFourFinishedFiles(terminated.str() + "/Media_Data", 'M');
}

TEST(CrashRecoveryTest, TerminatedRecorderClosesInOrder) {
    testing_support::TempDir dir;
    QProcess child;
    StartRecorder(child, dir.str());
    child.terminate();  // SIGTERM, as a system shut-down sends it
    ASSERT_TRUE(child.waitForFinished(20000));
    ExpectFourFinishedFiles(dir.str() + "/Media_Data");
    const std::string log = DayLogs(dir.str());
    ASSERT_NO_FATAL_FAILURE(ExpectProgramExitLast(log));
}

// A system shut-down while a message box waits for the user: the recorder closes in order,
// the box goes with it and the process ends.
TEST(CrashRecoveryTest, ATerminationSignalDuringAMessageBoxEndsTheRecorder) {
    testing_support::TempDir dir;
    QProcess child;
    StartRecorder(child, dir.str(), "record", "RecordWithABoxOpen");
    std::string out;
    const auto shown = "box shown: Camera is already turned on";
    ASSERT_NO_FATAL_FAILURE(AwaitTheBox(child, shown, 100, out));
    ASSERT_NO_FATAL_FAILURE(TerminateBehindTheBox(child, 5000, out));
    ExpectFourFinishedFiles(dir.str() + "/Media_Data");
}

// A termination signal while the reservation notice of REC or of M/R is open: the recorder
// closes in order and the recording the user asked for is never begun, so "program exit" stays
// the last line, no file without frames is left, and the log tells of no start or stop.
TEST(CrashRecoveryTest, ATerminationSignalDuringTheScheduleNoticeBeginsNoRecording) {
    for (const char* mode : {"record", "combined"}) {
        SCOPED_TRACE(mode);
        testing_support::TempDir dir;
        QProcess child;
        ASSERT_NO_FATAL_FAILURE(
            StartChild(child, dir.str(), "RecordBehindTheScheduleNotice", "1", mode));
        std::string out;
        const auto shown = "box shown: 23Pre-defining function is set by the hour.";
        ASSERT_NO_FATAL_FAILURE(AwaitTheBox(child, shown, 200, out));
        ASSERT_NO_FATAL_FAILURE(TerminateBehindTheBox(child, 10000, out));
        const std::string log = DayLogs(dir.str());
        ASSERT_NO_FATAL_FAILURE(ExpectProgramExitLast(log));
        for (const char* text : {"Video recording start", "Video recording stop",
                                 "Motion detection start during recording",
                                 "stop the motion detection during recording"}) {
            EXPECT_EQ(log.find(text), std::string::npos) << log;
        }
        EXPECT_TRUE(FilesWith(dir.str() + "/Media_Data", ".avi").empty());
        EXPECT_TRUE(FilesWith(dir.str() + "/Media_Data", ".VEXO").empty());
    }
}

// A termination signal while the backup's "finished" box is open: the completion is not logged
// after the recorder's end.
TEST(CrashRecoveryTest, ATerminationSignalDuringTheBackupsFinishedBoxLogsNoCompletion) {
    testing_support::TempDir dir;
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(StartChild(child, dir.str(), "BackupBehindItsFinishedBox", "1"));
    std::string out;
    const auto shown = "box shown: The recorded video backup is finished.";
    ASSERT_NO_FATAL_FAILURE(AwaitTheBox(child, shown, 200, out));
    ASSERT_NO_FATAL_FAILURE(TerminateBehindTheBox(child, 10000, out));
    const std::string log = DayLogs(dir.str());
    EXPECT_NE(log.find("Record storage is starting"), std::string::npos) << log;
    EXPECT_EQ(log.find("Record storage is completing"), std::string::npos) << log;
    ASSERT_NO_FATAL_FAILURE(ExpectProgramExitLast(log));
}

// A termination signal during the backup copy of a large recording: the copy stops with the
// recorder, which ends within seconds; no copy, whole or partial, stays in the backup folder,
// and nothing is written after "program exit" (neither the log nor the settings file).
TEST(CrashRecoveryTest, ATerminationSignalDuringALargeBackupCopyStopsIt) {
    testing_support::TempDir dir;
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(StartChild(child, dir.str(), "BackupOfALargeRecording", "1"));
    std::string out;
    ASSERT_NO_FATAL_FAILURE(AwaitTheBox(child, "copy started", 300, out));
    const std::string copies = dir.str() + "/copies";
    const auto copiedSoFar = [&] {
        uint64_t bytes = 0;
        for (const fs::path& file : FilesWith(copies, ".part")) {
            std::error_code error;
            const auto size = fs::file_size(file, error);
            bytes += error ? 0 : size;
        }
        return bytes;
    };
    for (int i = 0; i < 300 && copiedSoFar() < (uint64_t(64) << 20); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GE(copiedSoFar(), uint64_t(64) << 20) << "the copy did not get under way";
    const std::string settings = dir.str() + "/DERUDUZI.dll";
    WriteOrder order({dir.str(), dir.str() + "/LOG"});
    ASSERT_NO_FATAL_FAILURE(TerminateBehindTheBox(child, 5000, out));
    EXPECT_TRUE(testing_support::FilesBelow(copies).empty());
    const std::string log = DayLogs(dir.str());
    EXPECT_NE(log.find("Record storage is starting"), std::string::npos) << log;
    EXPECT_EQ(log.find("Record storage is completing"), std::string::npos) << log;
    ASSERT_NO_FATAL_FAILURE(ExpectProgramExitLast(log));
    // The unticked folder was forgotten before the end was logged, not after it.
    const std::vector<std::string> writes = order.Writes();
    const auto last = [&writes](const std::function<bool(const std::string&)>& wanted) {
        const auto found = std::find_if(writes.rbegin(), writes.rend(), wanted);
        return found == writes.rend() ? -1 : int(writes.rend() - found) - 1;
    };
    const int settingsWritten = last([&](const std::string& file) { return file == settings; });
    const int lastLogged = last([&](const std::string& file) {
        return file.rfind(dir.str() + "/LOG/", 0) == 0 && file.ends_with(".dat");
    });
    ASSERT_GE(settingsWritten, 0);
    EXPECT_LT(settingsWritten, lastLogged);
    EXPECT_EQ(platform::ProfileFile(settings).GetString("Backup", "Dir", "", 260), "0");
}

// A termination signal while the event-log viewer waits for a day file that stopped answering:
// the recorder ends within 5 s, "program exit" its last line.
TEST(CrashRecoveryTest, ATerminationSignalDuringALogSearchOnAStalledDayFileEndsTheRecorder) {
    testing_support::TempDir dir;
    QProcess child;
    ASSERT_NO_FATAL_FAILURE(
        StartChild(child, dir.str(), "LogSearchOnADayFileThatStopsAnswering", "1"));
    std::string out;
    ASSERT_NO_FATAL_FAILURE(AwaitTheBox(child, "search waits: ", 200, out));
    ASSERT_NO_FATAL_FAILURE(TerminateBehindTheBox(child, 5000, out));
    EXPECT_NE(out.find("search waits: 2 rows"), std::string::npos)  // the lines before the stall
        << out;
    ASSERT_NO_FATAL_FAILURE(ExpectProgramExitLast(DayLogs(dir.str())));
}

}  // namespace
