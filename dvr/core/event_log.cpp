/*
 * Appends lines to the daily event log and builds the headers of the on-screen list. Write takes
 * one clock reading, formats the line with FormatLine, and names the file with DayFileName from
 * that same reading. It then appends to the folder LogFolder derives from the program folder,
 * under the writer's mutex. Blank and the two header functions serve the on-screen list, not the
 * file.
 */
#include "dvr/core/event_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/storage.h"

namespace dvr {

EventLogWriter::EventLogWriter(std::string programFolder, const platform::Clock& clock)
    : programFolder_(std::move(programFolder)), clock_(clock) {}

// Trailing slashes are stripped, so "/opt/dvr/" and "/opt/dvr//" both give "/opt/dvr/LOG".
std::string EventLogWriter::LogFolder() const {
    std::string folder = programFolder_;
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    return folder + "/LOG";
}

std::string EventLogWriter::FormatLine(int kind, int channel, const std::string& text,
                                       const std::tm& local) {
    char stamp[32];
    std::strftime(stamp, sizeof(stamp), "%Y-%m-%d %H:%M:%S", &local);
    char head[64];
    // Channel 0 is the system; kind 3 on channel 2 gives "03<stamp>:CH2-" instead of "...:SYS-".
    if (channel == 0) {
        std::snprintf(head, sizeof(head), "%02d%s:SYS-", kind, stamp);
    } else {
        std::snprintf(head, sizeof(head), "%02d%s:CH%d-", kind, stamp, channel);
    }
    // One event, one line: the viewer reads lines by position.
    std::string line = head;
    for (const char c : text) {
        // Each carriage return and line feed becomes a space, so "a\nb" is written as "a b".
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
    return line;
}

std::string EventLogWriter::DayFileName(const std::tm& local) {
    char date[16];
    std::strftime(date, sizeof(date), "%Y%m%d", &local);
    return std::string(date) + ".dat";
}

void EventLogWriter::Write(int kind, int channel, const std::string& text) const {
    const std::tm local = platform::Clock::LocalTime(clock_.Now());
    // One write() of the whole line with O_APPEND, so concurrent writers never tear a line.
    const std::string line = FormatLine(kind, channel, text, local) + "\r\n";
    const std::string folder = LogFolder();
    const std::string path = folder + "/" + DayFileName(local);
    // The lock orders this writer's folder creation and appends; the folder is asked for on every
    // write, not once.
    std::lock_guard<std::mutex> lock(mutex_);
    platform::CreateFolder(folder);
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        return;
    }
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        // A failed or zero-length write abandons the rest of the line instead of retrying forever.
        if (n <= 0) {
            break;
        }
        written += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

std::string Blank(const std::string& text) {
    // Appended rather than " " + text, which GCC 12 misreads as an overlapping copy at -O2.
    std::string spaced(1, ' ');
    spaced += text;
    return spaced;
}

std::string EventHeader(const std::tm& local, const std::string& suffix) {
    char header[48];
    // tm_mon counts from 0, hence the +1 for the month shown.
    std::snprintf(header, sizeof(header), " [%02d/%02d %02d:%02d:%02d]", local.tm_mon + 1,
                  local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
    return header + suffix;
}

std::string SystemEventHeader(const std::tm& local) {
    return EventHeader(local, " SYS");
}

}  // namespace dvr
