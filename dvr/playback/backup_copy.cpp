/*
 * Copies selected recordings from one root to another on a worker thread. Each file goes through a
 * ".part" file that takes its final name only once it is whole. BackupRecording decides per row
 * whether the target already matches, needs replacing or is new, and it copies through the
 * injected copier (shaped like CopyFileBytes), which checks a go-on callback between blocks.
 * BackupCopy::Start runs the rows in order and reports each one through callbacks, while Cancel
 * sets the cancel and pause flags that the worker and copier both read.
 */
#include "dvr/playback/backup_copy.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "dvr/video/recording_names.h"
#include "platform/storage.h"

namespace dvr {

namespace {
constexpr const char* kPartialSuffix = ".part";

// Disk-full, quota and file-too-large errors all map to NoSpace, so a caller can tell a full
// target from other failures.
bool IsNoSpace(int error) {
    return error == ENOSPC || error == EDQUOT || error == EFBIG;
}
}  // namespace

CopyOutcome CopyFileBytes(const std::string& from, const std::string& to, const CopyGoOn& goOn) {
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        return errno == ENOENT ? CopyOutcome::SourceMissing : CopyOutcome::Failed;
    }
    // O_EXCL makes the open fail when the destination already exists, so this copy never writes
    // into a file it did not create.
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return IsNoSpace(error) ? CopyOutcome::NoSpace : CopyOutcome::Failed;
    }
    CopyOutcome outcome = CopyOutcome::Copied;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        // The go-on check runs before each read of up to 1 MiB, so a cancel stops the copy within
        // one block.
        if (goOn && !goOn()) {
            outcome = CopyOutcome::Cancelled;
            break;
        }
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got == 0) {
            break;
        }
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            outcome = CopyOutcome::Failed;
            break;
        }
        ssize_t written = 0;
        // write may take fewer bytes than asked, so the loop resumes from the offset until the
        // whole block is out, retrying on EINTR.
        while (written < got) {
            const ssize_t put = ::write(out, buffer.data() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR) {
                    continue;
                }
                outcome = IsNoSpace(errno) ? CopyOutcome::NoSpace : CopyOutcome::Failed;
                break;
            }
            written += put;
        }
        if (outcome != CopyOutcome::Copied) {
            break;
        }
    }
    // fsync and close can report a deferred write failure such as a full disk; they only change a
    // result that was still Copied.
    if (outcome == CopyOutcome::Copied && ::fsync(out) != 0) {
        outcome = IsNoSpace(errno) ? CopyOutcome::NoSpace : CopyOutcome::Failed;
    }
    if (::close(out) != 0 && outcome == CopyOutcome::Copied) {
        outcome = IsNoSpace(errno) ? CopyOutcome::NoSpace : CopyOutcome::Failed;
    }
    ::close(in);
    return outcome;
}

bool SameFileContent(const std::string& a, const std::string& b, const CopyGoOn& goOn) {
    std::error_code error;
    const auto sizeA = std::filesystem::file_size(a, error);
    if (error) {
        return false;
    }
    const auto sizeB = std::filesystem::file_size(b, error);
    if (error || sizeA != sizeB) {
        return false;  // the usual case of a cut copy costs no read at all
    }
    std::ifstream inA(a, std::ios::binary);
    std::ifstream inB(b, std::ios::binary);
    std::vector<char> bufferA(1 << 20);
    std::vector<char> bufferB(bufferA.size());
    // Blocks are compared pair by pair, and the loop ends once either stream stops. An empty pair
    // of files, or one whose size is an exact multiple of the block, ends on a zero-byte read, so
    // eof on both confirms the whole length was compared.
    while (inA && inB) {
        if (goOn && !goOn()) {
            return false;
        }
        inA.read(bufferA.data(), std::streamsize(bufferA.size()));
        inB.read(bufferB.data(), std::streamsize(bufferB.size()));
        if (inA.gcount() != inB.gcount() ||
            !std::equal(bufferA.begin(), bufferA.begin() + inA.gcount(), bufferB.begin())) {
            return false;
        }
    }
    return inA.eof() && inB.eof();
}

CopyOutcome BackupRecording(const std::string& sourceRoot, const std::string& targetRoot,
                            const RecordingRow& row, const FileCopier& copier,
                            const CopyGoOn& goOn) {
    namespace fs = std::filesystem;
    std::error_code error;
    const std::string source = RecordingPath(sourceRoot, row);
    if (!fs::is_regular_file(source, error)) {
        return CopyOutcome::SourceMissing;
    }
    const std::string target = RecordingPath(targetRoot, row);
    // The target's folders are created before the existence check, so the copy below has a place
    // to write.
    CreateFolderLevels(fs::path(target).parent_path().string());
    const bool there = fs::exists(target, error);
    if (there && SameFileContent(source, target, goOn)) {
        return CopyOutcome::AlreadyThere;
    }
    if (goOn && !goOn()) {
        return CopyOutcome::Cancelled;
    }
    // The copy goes to the target name plus ".part". Any part left by an earlier cut-off copy is
    // removed first, since an exclusive-create copier would refuse it.
    const std::string partial = target + kPartialSuffix;
    fs::remove(partial, error);  // a piece left by a copy that was cut off
    const CopyOutcome outcome = copier(source, partial, goOn);
    if (outcome != CopyOutcome::Copied) {
        fs::remove(partial, error);
        return outcome;
    }
    if (there) {
        // The broken copy goes only now, in one step, for a whole one.
        fs::rename(partial, target, error);
        if (error) {
            fs::remove(partial, error);
            return CopyOutcome::Failed;
        }
        return CopyOutcome::Replaced;
    }
    // RenameNoReplace does not overwrite. If the target appeared meanwhile, the part is dropped
    // and an existing target counts as AlreadyThere.
    if (!platform::RenameNoReplace(partial, target)) {
        fs::remove(partial, error);
        return fs::exists(target, error) ? CopyOutcome::AlreadyThere : CopyOutcome::Failed;
    }
    return CopyOutcome::Copied;
}

uint64_t SelectionBytes(const std::string& sourceRoot, const std::vector<RecordingRow>& rows) {
    uint64_t total = 0;
    for (const RecordingRow& row : rows) {
        std::error_code error;
        const auto size = std::filesystem::file_size(RecordingPath(sourceRoot, row), error);
        // Rows whose file is missing or unreadable add 0 instead of failing the total.
        total += error ? 0 : size;
    }
    return total;
}

void BackupCopy::Start(std::string sourceRoot, std::string targetRoot,
                       std::vector<RecordingRow> rows, Callbacks callbacks) {
    // Any previous run is cancelled and its worker stopped before the flags are reset for this
    // run.
    Cancel();
    pause_ = false;
    cancel_ = false;
    running_ = true;
    worker_.Start([this, sourceRoot = std::move(sourceRoot), targetRoot = std::move(targetRoot),
                   rows = std::move(rows), callbacks = std::move(callbacks)](platform::Worker&) {
        int copied = 0;
        int failed = 0;
        // Cancel makes this return false, which stops the current copy between blocks; pause stops
        // the loop before the next row.
        const CopyGoOn goOn = [this] { return !cancel_.load(); };
        for (int i = 0; i < int(rows.size()) && !pause_; ++i) {
            if (callbacks.started) {
                callbacks.started(i);
            }
            const CopyOutcome outcome =
                BackupRecording(sourceRoot, targetRoot, rows[size_t(i)], copier_, goOn);
            // Outcomes that CopyIsThere accepts count as copied, and every other outcome counts as
            // failed.
            if (CopyIsThere(outcome)) {
                ++copied;
            } else {
                ++failed;
            }
            if (callbacks.done) {
                callbacks.done(i, outcome);
            }
        }
        // The pause flag is read before running_ is cleared. The finished callback then runs on
        // the worker thread with the totals.
        const bool paused = pause_.load();
        running_ = false;
        if (callbacks.finished) {
            callbacks.finished(copied, failed, paused);
        }
    });
}

void BackupCopy::Cancel() {
    cancel_ = true;
    // Cancel sets pause too, so the worker loop leaves before its next row and a finished callback
    // that still runs reports paused as true.
    pause_ = true;
    worker_.Stop();
    running_ = false;
}

}  // namespace dvr
