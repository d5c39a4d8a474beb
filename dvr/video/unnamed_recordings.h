// Recordings closed while their folder could not be reached (a record disk unplugged, a network
// share gone, the root moved away): the file was written and closed, but could not be renamed
// to its final name. Each is logged and kept on a list, and named with the end time of its
// close as soon as its folder is back: at the clock's minute step, or at the latest at the next
// start. The list lives in a file of the program folder, so a clean exit hands it on to the next
// start, which names these files without taking them for a crash's leftovers.
#pragma once

#include <ctime>
#include <mutex>
#include <string>
#include <vector>

namespace dvr {

class RecordingEvents;

// The list's file in the program folder.
constexpr const char* kUnnamedRecordingsFile = "UNNAMED.lst";

class UnnamedRecordings {
public:
    explicit UnnamedRecordings(RecordingEvents& events) : events_(events) {}
    UnnamedRecordings(const UnnamedRecordings&) = delete;
    UnnamedRecordings& operator=(const UnnamedRecordings&) = delete;

    // Keeps the list in file from now on: what it holds is read (lines that do not read as an
    // entry are dropped), and every change is written.
    void KeepIn(const std::string& file);

    // Gives the closed file "<fileStem>.avi" its final name; when that cannot be done now, logs
    // it and keeps it for later. True when it was named now. Any thread.
    bool Name(const std::string& fileStem, const std::tm& end, char kind);

    // Names every kept file whose folder is back and logs each; a file whose folder is back
    // without it (deleted meanwhile) is dropped. Returns how many were named.
    int NameWhatIsBack();

    // Whether the open file (path with ".avi") is on the list.
    bool Holds(const std::string& openPath) const;
    int Count() const;

private:
    struct Entry {
        std::string fileStem;
        std::tm end{};
        char kind = 0;
    };
    // Under lock_.
    void Save() const;

    RecordingEvents& events_;
    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    std::string file_;
};

}  // namespace dvr
