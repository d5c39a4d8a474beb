// Copying recordings chosen in the player's list into a backup folder, keeping the tree of
// hour and channel folders. Each copy is written under a temporary name and renamed to its own
// name only when it is whole, so a folder never holds half a recording under a recording's
// name. A copy already there is kept only when it holds the same bytes as the recording; one
// that differs (cut off by a full disk or a pulled drive) is replaced the same way.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dvr/playback/recording_search.h"
#include "platform/worker.h"

namespace dvr {

enum class CopyOutcome {
    Copied,
    AlreadyThere,   // a copy with the same bytes was there and is kept
    Replaced,       // a copy of that name differed from the recording and was replaced
    SourceMissing,  // the recording is not under the root it was listed from
    NoSpace,        // the backup folder's disk is full
    Cancelled,      // the copy was stopped before it was whole
    Failed,         // anything else that kept the copy from being made
};

// Whether the recording's copy is whole in the backup folder after that outcome.
inline bool CopyIsThere(CopyOutcome outcome) {
    return outcome == CopyOutcome::Copied || outcome == CopyOutcome::AlreadyThere ||
           outcome == CopyOutcome::Replaced;
}

// Asked between the pieces of a copy (a MiB each); false stops it as cancelled. Empty: never
// stopped.
using CopyGoOn = std::function<bool()>;

// Copies the bytes of from into the new file to; the platform's way by default, a test's to
// fill the disk.
using FileCopier =
    std::function<CopyOutcome(const std::string& from, const std::string& to, const CopyGoOn&)>;
CopyOutcome CopyFileBytes(const std::string& from, const std::string& to,
                          const CopyGoOn& goOn = {});

// Whether the two files hold the same bytes (false when either cannot be read, or goOn stopped
// the comparison).
bool SameFileContent(const std::string& a, const std::string& b, const CopyGoOn& goOn = {});

// The copy of one recording from sourceRoot into targetRoot/<hour>/<channel>/<name>. A copy
// stopped by goOn leaves nothing of itself behind.
CopyOutcome BackupRecording(const std::string& sourceRoot, const std::string& targetRoot,
                            const RecordingRow& row, const FileCopier& copier = CopyFileBytes,
                            const CopyGoOn& goOn = {});

// Bytes of the recordings the rows name (those that can be found).
uint64_t SelectionBytes(const std::string& sourceRoot, const std::vector<RecordingRow>& rows);

// The copy of a selection on a worker of its own; Pause lets the recording in hand finish,
// Cancel stops it within a piece and waits for the worker.
class BackupCopy {
public:
    struct Callbacks {
        std::function<void(int row)> started;                    // worker thread
        std::function<void(int row, CopyOutcome outcome)> done;  // worker thread
        std::function<void(int copied, int failed, bool paused)> finished;
    };

    explicit BackupCopy(FileCopier copier = CopyFileBytes) : copier_(std::move(copier)) {}
    ~BackupCopy() { Cancel(); }
    BackupCopy(const BackupCopy&) = delete;
    BackupCopy& operator=(const BackupCopy&) = delete;

    void Start(std::string sourceRoot, std::string targetRoot, std::vector<RecordingRow> rows,
               Callbacks callbacks);
    void Pause() { pause_ = true; }
    void Cancel();
    bool Running() const { return running_.load(); }

private:
    FileCopier copier_;
    platform::Worker worker_;
    std::atomic<bool> running_{false};
    std::atomic<bool> pause_{false};
    std::atomic<bool> cancel_{false};
};

}  // namespace dvr
