// The settings the recording, motion and capture threads read, as one immutable snapshot.
//
// Threads never read the main window's own copies (names, roots, options): a writer on the UI
// thread could change a string while a thread copies it. Instead every writer (start-up, the
// reload after the settings program, the administration sheet, remote commands) first changes
// its own copies, then publishes a complete new snapshot:
//
//     published.Update([&](RecorderSettings& next) { next.channel[ch].name = name; });
//
// or, where the main window's copies are the source, CDvrMainDlg::PublishSettings(). A thread
// takes Current() once per piece of work and reads that snapshot to its end; a snapshot is never
// changed after it is published, so nothing it holds can tear.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "dvr/core/main_dialog_state.h"

namespace dvr {

struct ChannelSettings {
    std::string name;    // [CH<n>] NAME
    int recordRate = 5;  // frames a second of a new file
    int resolution = 1;  // 1 = 320x240, 2 = 640x480
    int timeStamp = 1;   // burn the time into the picture
    bool hasArea = false;
    int areaTint = 0;  // [CH<n>MOTION] MOTIONTRACKER
    MotionArea area;
};

struct RecorderSettings {
    PerChannel<ChannelSettings> channel{};
    int fileHours = 1;
    std::string recordRoot;  // empty when rejected
    std::string backupRoot;  // empty when rejected
    bool backupOn = false;
};

// The snapshot of the main window's copies.
RecorderSettings CollectRecorderSettings(const PerChannel<std::string>& names,
                                         const OperatingOptions& options,
                                         const StoragePaths& paths);

class PublishedSettings {
public:
    // Starts with the defaults (channel names "CH1" to "CH4", no roots).
    PublishedSettings();
    PublishedSettings(const PublishedSettings&) = delete;
    PublishedSettings& operator=(const PublishedSettings&) = delete;

    // Any thread: the snapshot in force now.
    std::shared_ptr<const RecorderSettings> Current() const;

    // Writers: puts a new snapshot in force.
    void Publish(RecorderSettings next);
    // Writers: the current snapshot with one change, published. Writers are serialised, so two
    // updates never lose each other's change.
    template <typename Change>
    void Update(Change&& change) {
        std::lock_guard<std::mutex> writer(writers_);
        RecorderSettings next = *Current();
        std::forward<Change>(change)(next);
        Swap(std::make_shared<const RecorderSettings>(std::move(next)));
    }

private:
    void Swap(std::shared_ptr<const RecorderSettings> next);

    std::mutex writers_;
    mutable std::mutex pointer_;  // guards the pointer only, never held while a snapshot is read
    std::shared_ptr<const RecorderSettings> current_;
};

}  // namespace dvr
