// The daily event log: one line per event appended to <program folder>/LOG/YYYYMMDD.dat.
// The log viewer reads lines back by character position, so the layout is fixed:
//   KKYYYY-MM-DD HH:MM:SS:SYS-<text>CR LF     (system events, channel 0)
//   KKYYYY-MM-DD HH:MM:SS:CHn-<text>CR LF     (channels 1-4)
// with KK the two-digit event kind. Time and file name come from one clock reading, so a line
// always lands in the file of its own date.
#pragma once

#include <ctime>
#include <mutex>
#include <string>

#include "platform/clock.h"

namespace dvr {

// The event kinds; the numbers are the positions in the log viewer's kind list.
enum EventKind : int {
    kEventStatus = 0,
    kEventRecord = 2,
    kEventMotion = 3,
    kEventConnect = 4,
    kEventCamera = 5,
    kEventSpeed = 6,
    kEventVideoDeletion = 7,
    kEventVideoAutoDeletion = 8,
    kEventLogDeletion = 9,
    kEventFileCreation = 10,
    kEventPredefine = 11,
    kEventSystem = 12,
};

class EventLogWriter {
public:
    // programFolder ends with '/'.
    EventLogWriter(std::string programFolder, const platform::Clock& clock);

    // Appends one line; creates LOG and the day file as needed. Failures lose the line
    // silently: the on-screen list still shows the event.
    void Write(int kind, int channel, const std::string& text) const;

    static std::string FormatLine(int kind, int channel, const std::string& text,
                                  const std::tm& local);
    static std::string DayFileName(const std::tm& local);  // "YYYYMMDD.dat"
    std::string LogFolder() const;

private:
    std::string programFolder_;
    const platform::Clock& clock_;
    mutable std::mutex mutex_;
};

// An event text with the leading blank the log and the list give most texts.
std::string Blank(const std::string& text);

// The header line above an event in the on-screen list: " [MM/DD HH:MM:SS]" + suffix, for
// example " [12/08 08:00:00] SYS".
std::string EventHeader(const std::tm& local, const std::string& suffix);
// The header of a system event: " [MM/DD HH:MM:SS] SYS".
std::string SystemEventHeader(const std::tm& local);

}  // namespace dvr
