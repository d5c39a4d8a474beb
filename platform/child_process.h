// Stands in for WinExec / CreateProcess and TerminateProcess: programs are started by absolute
// path from the program folder, detached from our standard input; only children we started are
// ever terminated. A test may install a launcher that records the calls instead of
// StartProgram; ChildProcess always starts the real program.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/hook_slot.h"

class QSocketNotifier;

namespace platform {

// Starts program (an absolute path) with no arguments; returns its process id, or 0 when it
// is missing, not executable or cannot be started.
using ProgramLauncher = std::function<long(const std::string& program)>;

long StartProgram(const std::string& program);

// True for a regular file we may execute.
bool IsExecutableFile(const std::string& path);

HookSlot<ProgramLauncher>& ProgramLauncherSlot();

class ScopedProgramLauncher : public ScopedHook<ProgramLauncher> {
public:
    explicit ScopedProgramLauncher(ProgramLauncher fn)
        : ScopedHook(ProgramLauncherSlot(), std::move(fn)) {}
};

// A program we start and keep, as a process handle is kept: it can be asked whether it still
// runs, and ended. It stays our child until it has been waited for, so its process number
// cannot pass to another program meanwhile: ending it can never hit anything else. Where the
// thread that started it runs an event loop, an ended child is waited for as soon as it ends,
// so none lingers as a zombie.
class ChildProcess {
public:
    ChildProcess();
    // Ends a child that still runs.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program (an absolute path) with no arguments and standard input from /dev/null.
    // False when it is missing, not executable or cannot be started, or when a child of this
    // object still runs.
    bool Start(const std::string& program);
    bool Running();
    long Pid() const { return pid_; }
    // TerminateProcess: asks the child to end, and after graceMs makes it; waits for it.
    void Terminate(int graceMs = 1000);

private:
    bool Reaped(bool wait);
    void WatchEnd();
    void StopWatching();

    long pid_ = 0;
    int pidFd_ = -1;
    std::unique_ptr<QSocketNotifier> endWatch_;
};

}  // namespace platform
