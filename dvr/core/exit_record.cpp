/*
 * Decides whether today's day log already holds the automatic exit. ExitLoggedOn reads the day
 * file named by EventLogWriter::DayFileName and hands its text to DayLogHoldsExit. That function
 * splits the text into lines and parses each with ViewLogLine. It accepts a system
 * predefined-event line stamped at or after the exit minute whose text is the exit string in one
 * of three languages.
 */
#include "dvr/core/exit_record.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dvr/core/event_log.h"
#include "dvr/core/string_ids.h"
#include "dvr/playback/log_query.h"
#include "platform/strings.h"

namespace dvr {

namespace {

// "YYYY-MM-DD HH:MM:SS": minutes of the day.
int MinuteOfDay(std::string_view time) {
    // Digits sit at fixed positions: "YYYY-MM-DD 22:05:00" gives hour 22 from 11-12 and minute 5
    // from 14-15, so 1325.
    const auto two = [&](size_t at) { return (time[at] - '0') * 10 + (time[at + 1] - '0'); };
    return two(11) * 60 + two(14);
}

bool IsExitText(std::string_view text) {
    for (const platform::Language language :
         {platform::Language::English, platform::Language::Korean, platform::Language::Japanese}) {
        if (text == platform::Strings::Get(IDS_PREDEFINED_EXIT, language)) {
            return true;
        }
    }
    return false;
}

std::string ReadPlainFile(const std::string& path) {
    std::string bytes;
    // O_NONBLOCK keeps the open from waiting on a pipe or device; only a regular file, checked by
    // fstat, is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return bytes;
    }
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        char block[65536];
        ssize_t n = 0;
        while ((n = ::read(fd, block, sizeof(block))) > 0) {
            bytes.append(block, static_cast<size_t>(n));
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace

bool DayLogHoldsExit(std::string_view dayLog, int exitHour, int exitMinute) {
    const int exitOfDay = exitHour * 60 + exitMinute;
    while (!dayLog.empty()) {
        const size_t end = dayLog.find('\n');
        const std::string_view line = dayLog.substr(0, end);
        // With no newline left, the rest is the last line and the loop ends after it.
        dayLog.remove_prefix(end == std::string_view::npos ? dayLog.size() : end + 1);
        LogLineView view;
        if (ViewLogLine(line, view) && view.kind == kEventPredefine && view.channel == 0 &&
            MinuteOfDay(view.time) >= exitOfDay && IsExitText(view.text)) {
            return true;
        }
    }
    return false;
}

bool ExitLoggedOn(const std::string& logFolder, const std::tm& today, int exitHour,
                  int exitMinute) {
    const std::string path = logFolder + "/" + EventLogWriter::DayFileName(today);
    return DayLogHoldsExit(ReadPlainFile(path), exitHour, exitMinute);
}

}  // namespace dvr
