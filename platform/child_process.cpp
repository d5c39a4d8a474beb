#include "platform/child_process.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <QString>
#include <mutex>

namespace platform {

namespace {
std::mutex launcherMutex;
ProgramLauncher installedLauncher;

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
    ProgramLauncher launcher;
    {
        std::lock_guard<std::mutex> lock(launcherMutex);
        launcher = installedLauncher;
    }
    return launcher ? launcher(program) : StartDetached(program);
}

ScopedProgramLauncher::ScopedProgramLauncher(ProgramLauncher launcher) {
    std::lock_guard<std::mutex> lock(launcherMutex);
    previous_ = std::move(installedLauncher);
    installedLauncher = std::move(launcher);
}

ScopedProgramLauncher::~ScopedProgramLauncher() {
    std::lock_guard<std::mutex> lock(launcherMutex);
    installedLauncher = std::move(previous_);
}

}  // namespace platform
