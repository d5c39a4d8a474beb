// Stands in for WinExec / CreateProcess and TerminateProcess: programs are started by absolute
// path from the program folder, detached from our standard input; only children we started are
// ever terminated. A test may install a launcher that records the calls instead.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/hook_slot.h"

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

}  // namespace platform
