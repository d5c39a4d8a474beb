#include "platform/child_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <mutex>

namespace platform {

namespace {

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

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(path.c_str(), X_OK) == 0;
}

long StartProgram(const std::string& program) {
    const ProgramLauncher launcher = ProgramLauncherSlot().Get();
    return launcher ? launcher(program) : StartDetached(program);
}

HookSlot<ProgramLauncher>& ProgramLauncherSlot() {
    static HookSlot<ProgramLauncher> slot;
    return slot;
}

}  // namespace platform
