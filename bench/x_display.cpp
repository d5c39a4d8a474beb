/*
 * Finds or starts the X server the benchmarks paint on and reads how much CPU it has used. The
 * constructor either adopts the display in DISPLAY or forks an Xvfb that reports its free display
 * number over a pipe, then exports that number as DISPLAY. Either way the server's pid goes into
 * the file-wide g_server, which the static ServerProcess and ServerCpuSeconds read without an
 * instance. The destructor stops only a server this object forked.
 */
#include "bench/x_display.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>

namespace bench {

namespace {
// Shared with the static methods; -1 while no server process is known.
pid_t g_server = -1;

// The display number of a local DISPLAY (":0", ":1.0", "unix:2"); -1 for another host's.
int LocalDisplayNumber(const std::string& display) {
    // The last colon splits host from number, so ":1.0" gives host "" and "1.0".
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos) {
        return -1;
    }
    const std::string host = display.substr(0, colon);
    // An empty host or "unix" means a local connection; any other host means the server's process
    // cannot be looked up here.
    if (!host.empty() && host != "unix") {
        return -1;
    }
    // The screen suffix is cut at the first dot after the colon: ":1.0" yields "1". With no dot,
    // find gives npos and the huge length takes the rest, so "unix:2" yields "2".
    const std::string number = display.substr(colon + 1, display.find('.', colon) - colon - 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(number);
}

// The process that listens on the display's socket (/tmp/.X11-unix/X<n>, or its abstract
// twin): a server started without a lock file (as Xvfb -displayfd is) has only that.
pid_t ListeningServer(int display) {
    // Matches both the path socket and the abstract one, which /proc/net/unix lists with a leading
    // "@".
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(display);
    std::set<std::string> sockets;
    std::ifstream table("/proc/net/unix");
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, references, protocol, flags, type, state, inode, name;
        fields >> slot >> references >> protocol >> flags >> type >> state >> inode >> name;
        // Flags 00010000 marks a socket that accepts connections, so client ends of the same path
        // are ignored.
        if ((name == path || name == "@" + path) && flags == "00010000") {  // listening
            // Kept in the form a descriptor's symlink reads, so fd targets can be compared as
            // plain strings.
            sockets.insert("socket:[" + inode + "]");
        }
    }
    if (sockets.empty()) {
        return -1;
    }
    DIR* processes = ::opendir("/proc");
    if (processes == nullptr) {
        return -1;
    }
    pid_t found = -1;
    while (const dirent* process = ::readdir(processes)) {
        const std::string pid = process->d_name;
        // Once found, the loop still drains readdir but opens no more fd directories; non-numeric
        // entries are not processes.
        if (found > 0 || pid.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string fds = "/proc/" + pid + "/fd";
        DIR* descriptors = ::opendir(fds.c_str());
        if (descriptors == nullptr) {
            continue;  // not ours to look into
        }
        while (const dirent* fd = ::readdir(descriptors)) {
            // Zeroed, and readlink is given one byte less, because readlink does not add a
            // terminator.
            char target[64] = {};
            const std::string link = fds + "/" + fd->d_name;
            if (::readlink(link.c_str(), target, sizeof(target) - 1) > 0 &&
                sockets.count(target) != 0) {
                found = pid_t(std::stol(pid));
                break;
            }
        }
        ::closedir(descriptors);
    }
    ::closedir(processes);
    return found;
}

// The process a local X server's lock file names, when it still runs.
pid_t LockedServer(int display) {
    std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
    long pid = 0;
    // Signal 0 only tests that the process exists; EPERM still means it exists, under another
    // user.
    if (!(lock >> pid) || pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno != EPERM)) {
        return -1;
    }
    return pid_t(pid);
}
}  // namespace

XDisplay::XDisplay() {
    const char* given = std::getenv("DISPLAY");
    if (given != nullptr && *given != '\0') {
        available_ = true;
        // DISPLAY counts as available even when its server process cannot be found, so CPU
        // readings may come back negative.
        const int display = LocalDisplayNumber(given);
        // The lock file is tried first; the socket scan walks every process's descriptors.
        g_server = display >= 0 ? LockedServer(display) : -1;
        if (g_server < 0 && display >= 0) {
            g_server = ListeningServer(display);
        }
        return;
    }
    // Checked through the shell first so a missing Xvfb leaves the display unavailable without
    // forking.
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) {
        return;
    }
    int ready[2];
    if (::pipe(ready) != 0) {
        return;
    }
    server_ = ::fork();
    if (server_ == 0) {
        ::close(ready[0]);
        // The child inherits the pipe's write end; its descriptor number tells Xvfb where to write
        // the display number.
        const std::string fd = std::to_string(ready[1]);
        // The server tells the display number it found free on the pipe.
        ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
                 "-nolisten", "tcp", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ready[1]);
    // The write end is closed in the parent before reading, so the read sees end-of-file if Xvfb
    // dies without reporting.
    if (server_ < 0) {
        ::close(ready[0]);
        return;
    }
    std::string number;
    char c;
    // Reads byte by byte up to the newline; an empty result means Xvfb exited or failed to start.
    while (::read(ready[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    ::close(ready[0]);
    if (number.empty()) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        // Reset so the destructor does not signal a pid that has already been reaped.
        server_ = -1;
        return;
    }
    ::setenv("DISPLAY", (":" + number).c_str(), 1);
    g_server = server_;
    available_ = true;
}

XDisplay::~XDisplay() {
    // A display taken from DISPLAY leaves server_ at -1, so a server this process did not start is
    // never stopped.
    if (server_ > 0) {
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
        g_server = -1;
    }
}

pid_t XDisplay::ServerProcess() {
    return g_server;
}

double XDisplay::ServerCpuSeconds() {
    if (g_server <= 0) {
        return -1;
    }
    // In /proc/<pid>/stat the command name in parentheses may hold spaces, so parsing starts after
    // the last ')'.
    std::ifstream file("/proc/" + std::to_string(g_server) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    // Skipping ") " lands on the state, field 3.
    std::istringstream rest(stat.substr(close + 2));
    std::string field;
    double utime = 0;
    // Field 14 is user time and field 15 system time, in clock ticks.
    for (int index = 3; rest >> field; ++index) {  // fields counted from 1: state is 3
        if (index == 14) {
            utime = std::stod(field);
        } else if (index == 15) {
            // For example 250 user and 50 system ticks at 100 ticks per second give 3.0 seconds.
            return (utime + std::stod(field)) / double(::sysconf(_SC_CLK_TCK));
        }
    }
    return -1;
}

}  // namespace bench
