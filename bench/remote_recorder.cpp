/*
 * Starts the real main window in the program directory, with synthetic cameras, a fixed password
 * and its remote servers on 127.0.0.1. It closes the window when destroyed and lets a caller turn
 * the window's Qt event loop while client threads work. Start must succeed before dialog is used.
 */
#include "bench/remote_recorder.h"

#include <QEventLoop>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "platform/strings.h"
#include "resources/strings/norvi_strings.h"

namespace bench {

void Pump(double seconds) {
    QEventLoop loop;
    // Truncates to whole milliseconds, so Pump(0.02) turns the loop for 20 ms.
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool RemoteRecorder::Start(const dvr::RemoteTimings& timings) {
    setenv("NORVI_SYNTHETIC_CAMERAS", "1", 1);
    platform::Strings::Install(resources::NorviStringTables());  // as the program does
    if (const char* home = std::getenv("HOME")) {
        oldHome = home;
    }
    // Puts the window's HOME in the program directory; the destructor sets the old value back.
    setenv("HOME", program.Path().c_str(), 1);
    // Answers every message box with OK so nothing waits for a user.
    quiet = std::make_unique<platform::ScopedMessageBoxAnswerer>(
        [](const platform::MessageBoxCall&) { return platform::IDOK; });
    dvr::DvrEnvironment env(program.Path(),
                            platform::RegistryStore(program.Path() + "registry.ini"));
    env.askPassword = [] { return std::optional<std::string>("plumo"); };
    env.claimCaption = false;
    env.remotePorts = {0, 0, 0, "127.0.0.1"};
    env.remoteTimings = timings;
    dialog = std::make_unique<dvr::CDvrMainDlg>(std::move(env));
    // A failed start leaves dialog set, and the destructor still closes it.
    if (!program.Ok() || !dialog->OnInitDialog()) {
        return false;
    }
    dialog->StartRemoteServers();
    // Succeeds only when both the web and the status server exist.
    return dialog->Web() != nullptr && dialog->Status() != nullptr;
}

RemoteRecorder::~RemoteRecorder() {
    if (dialog) {
        // Closes the window before HOME is put back.
        dialog->CloseInOrder();
        dialog.reset();
    }
    setenv("HOME", oldHome.c_str(), 1);
}

std::string RemoteRecorder::Log() const {
    std::string text;
    std::error_code error;
    // Joins every .dat file in a directory named LOG, in the walk's order; a walk error ends it
    // with what was read so far.
    for (auto it = std::filesystem::recursive_directory_iterator(program.Path(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_regular_file() && it->path().extension() == ".dat" &&
            it->path().parent_path().filename() == "LOG") {
            std::ifstream file(it->path(), std::ios::binary);
            text.append(std::istreambuf_iterator<char>(file), {});
        }
    }
    return text;
}

}  // namespace bench
