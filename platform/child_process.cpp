/*
 * Starts external programs and keeps track of when a child ends. StartProgram uses the launcher
 * set in ProgramLauncherSlot if there is one, or else a detached QProcess, and returns a pid or 0.
 * ChildProcess runs one program at a time with posix_spawn and, where the kernel offers
 * pidfd_open, watches the pid descriptor with a QSocketNotifier so the child is reaped as it
 * exits. Otherwise the child is reaped when Running or Terminate next asks; pid_ is cleared in
 * Reaped once waitpid reports the end.
 */
#include "platform/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>

extern char** environ;

namespace platform {

namespace {

// Returns 0 for a file that is not executable or a start that fails; the program reads its input
// from the null device.
long StartDetached(const std::string& program) {
    if (!IsExecutableFile(program)) {
        return 0;
    }
    qint64 pid = 0;
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    process.setStandardInputFile(QProcess::nullDevice());
    if (!process.startDetached(&pid)) {
        return 0;
    }
    return static_cast<long>(pid);
}
}  // namespace

// S_ISREG is needed because access with X_OK also passes for searchable directories.
bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

long StartProgram(const std::string& program) {
    const ProgramLauncher launcher = ProgramLauncherSlot().Get();
    return launcher ? launcher(program) : StartDetached(program);
}

ChildProcess::ChildProcess() = default;

ChildProcess::~ChildProcess() {
    Terminate();
    StopWatching();
}

void ChildProcess::StopWatching() {
    endWatch_.reset();
    if (pidFd_ >= 0) {
        ::close(pidFd_);
        pidFd_ = -1;
    }
}

bool ChildProcess::Start(const std::string& program) {
    if (Running() || !IsExecutableFile(program)) {
        return false;
    }
    // Standard input comes from /dev/null, so the child does not read this program's input.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    // The child starts with no signal blocked and none ignored, whatever this program set.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    // The program path is argv[0], and no other arguments are passed.
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        return false;
    }
    pid_ = pid;
    // Closes the previous child's pid descriptor and notifier before watching the new child.
    StopWatching();
    WatchEnd();
    return true;
}

void ChildProcess::WatchEnd() {
#ifdef SYS_pidfd_open
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, static_cast<pid_t>(pid_), 0));
#endif
    if (pidFd_ < 0) {
        return;  // an older kernel: the child is waited for at the next question
    }
    ::fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
    // A pidfd becomes readable when the process exits, so the notifier reaps it without blocking.
    endWatch_ = std::make_unique<QSocketNotifier>(pidFd_, QSocketNotifier::Read);
    QObject::connect(endWatch_.get(), &QSocketNotifier::activated, endWatch_.get(),
                     [this] { Reaped(false); });
}

bool ChildProcess::Reaped(bool wait) {
    if (pid_ <= 0) {
        return true;
    }
    int status = 0;
    pid_t done = 0;
    do {
        done = ::waitpid(static_cast<pid_t>(pid_), &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done == 0) {
        return false;  // still running
    }
    // This is also reached when waitpid fails, for example with ECHILD, so a lost child is not
    // waited for forever.
    pid_ = 0;  // ended and waited for (or not ours to wait for any more)
    if (endWatch_) {
        // It may be the caller: it goes with its descriptor at the next start or with this object.
        endWatch_->setEnabled(false);
    }
    return true;
}

bool ChildProcess::Running() {
    return !Reaped(false);
}

// Sends SIGTERM and checks every 10 ms until graceMs runs out, then sends SIGKILL and waits
// blocking. Example: graceMs 500 allows about 50 checks.
void ChildProcess::Terminate(int graceMs) {
    if (!Running()) {
        return;
    }
    ::kill(static_cast<pid_t>(pid_), SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (Reaped(false)) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(static_cast<pid_t>(pid_), SIGKILL);
    Reaped(true);
}

// A function-local static, created on first use and shared by all callers.
HookSlot<ProgramLauncher>& ProgramLauncherSlot() {
    static HookSlot<ProgramLauncher> slot;
    return slot;
}

}  // namespace platform
