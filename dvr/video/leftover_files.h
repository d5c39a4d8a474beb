// Files a crash left behind: recordings still under their ".avi" name in the hour and channel
// folders of a root, owned by this user and held open by no running recorder. The next start
// repairs each (index and sizes) and gives it its final name ending at the file's last change:
// a motion clip (its marker is beside it) as a clip, any other as a continuous recording. One
// without a whole frame holds no footage and is removed. Repairing a large file takes a
// while, so it runs on a worker; the list is taken before anything new is recorded, so a file
// opened after the start is never touched.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "dvr/video/recording_control.h"
#include "platform/avi_file_writer.h"

namespace dvr {

// Every "<root>/<hour>/<channel>/<stem>.avi"; never throws, an unreadable folder is skipped.
std::vector<std::string> FindLeftoverFiles(const std::string& root);

using AviRepairer = std::function<platform::AviRepair(const std::string& path)>;

// Repairs one leftover and names it, logging the outcome; true when it got its final name. A
// file that cannot be repaired or renamed is left as it is. One without a whole frame is
// removed (and logged) when it is what a dying writer leaves (an AVI header or less); anything
// else is left alone: it never gets a recording's name.
bool FinishLeftoverFile(const std::string& path, const AviRepairer& repair,
                        RecordingEvents& events);

class LeftoverRepair {
public:
    explicit LeftoverRepair(RecordingEvents& events, AviRepairer repair = platform::RepairAviFile);
    // Finishes the list first: every file found gets its name before the program ends.
    ~LeftoverRepair();
    LeftoverRepair(const LeftoverRepair&) = delete;
    LeftoverRepair& operator=(const LeftoverRepair&) = delete;

    // Lists the leftovers under the roots now and finishes them on a worker; logs the abnormal
    // end when there are any. Files that `closed` says were closed by the last run (and only
    // could not be named) are no leftovers of an abnormal end. Returns how many were found.
    int Start(const std::vector<std::string>& roots,
              const std::function<bool(const std::string& path)>& closed = {});
    // Waits until the worker is done.
    void Wait();
    // Asks the worker to stop after the file in hand and waits for it (shut-down).
    void Stop();
    // Files given their final names so far.
    int Finished() const { return finished_; }

private:
    RecordingEvents& events_;
    AviRepairer repair_;
    std::thread worker_;
    std::atomic<bool> stop_{false};
    std::atomic<int> finished_{0};
};

}  // namespace dvr
