// Copying chosen recordings into a backup folder, on temporary trees, with a full disk
// simulated in the copy step; and emptying whole recording roots.
#include "dvr/playback/backup_copy.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dvr/playback/root_delete.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using dvr::CopyOutcome;
using dvr::RecordingRow;
using playback_testing::RecordingName;
using testing_support::ReadFileBytes;
using testing_support::TempDir;
using testing_support::WriteFileBytes;
namespace fs = std::filesystem;

// The source folder holds recordings made by Put, and the target folder is where the backups go.
class BackupTree : public ::testing::Test {
protected:
    RecordingRow Put(const std::string& hour, const std::string& channel, int minute,
                     const std::string& bytes) {
        RecordingRow row;
        row.fileName = RecordingName(hour, minute, 'S');
        row.title = row.fileName.substr(0, 37);
        row.channel = channel;
        row.kind = 'S';
        row.hourFolder = hour;
        // The hour and channel folders are made first, because RecordingPath puts the file under
        // root/hour/channel.
        fs::create_directories(source.path() / hour / channel);
        WriteFileBytes(dvr::RecordingPath(source.str(), row), bytes);
        return row;
    }
    TempDir source;
    TempDir target;
};

// BackupRecording creates a missing target path ("not/yet/there") and copies each row into the
// same hour/channel tree under it.
TEST_F(BackupTree, CopiesKeepTheTreeAndReplaceOnlyACopyThatDiffers) {
    const RecordingRow a = Put("2026120903", "CH1", 1, "first");
    const RecordingRow b = Put("2026120903", "CH2", 2, "second");
    const RecordingRow c = Put("2026120904", "CH1", 3, "third");
    const std::string deep = target.str() + "/not/yet/there";
    for (const RecordingRow& row : {a, b, c}) {
        EXPECT_EQ(dvr::BackupRecording(source.str(), deep, row), CopyOutcome::Copied);
        EXPECT_EQ(ReadFileBytes(dvr::RecordingPath(deep, row)),
                  ReadFileBytes(dvr::RecordingPath(source.str(), row)));
    }
    EXPECT_TRUE(fs::is_directory(fs::path(deep) / "2026120904" / "CH1"));
    // A copy with the same bytes is kept without copying again.
    const dvr::FileCopier mustNotCopy = [](const std::string&, const std::string&,
                                           const dvr::CopyGoOn&) {
        ADD_FAILURE() << "a whole copy was copied again";
        return CopyOutcome::Failed;
    };
    EXPECT_EQ(dvr::BackupRecording(source.str(), deep, a, mustNotCopy), CopyOutcome::AlreadyThere);
    // A copy that differs, in size (cut off) or only in its bytes, is replaced by a whole one.
    for (const std::string& broken : {std::string("fir"), std::string("firsT")}) {
        SCOPED_TRACE(broken);
        WriteFileBytes(dvr::RecordingPath(deep, a), broken);
        EXPECT_EQ(dvr::BackupRecording(source.str(), deep, a), CopyOutcome::Replaced);
        EXPECT_EQ(ReadFileBytes(dvr::RecordingPath(deep, a)), "first");
        EXPECT_FALSE(fs::exists(dvr::RecordingPath(deep, a) + ".part"));
    }
    // A replacement that cannot be made leaves the old copy as it was.
    WriteFileBytes(dvr::RecordingPath(deep, a), "fir");
    // A copier that reports NoSpace without writing anything. The old, shorter copy must survive
    // unchanged.
    const dvr::FileCopier full = [](const std::string&, const std::string&, const dvr::CopyGoOn&) {
        return CopyOutcome::NoSpace;
    };
    EXPECT_EQ(dvr::BackupRecording(source.str(), deep, a, full), CopyOutcome::NoSpace);
    EXPECT_EQ(ReadFileBytes(dvr::RecordingPath(deep, a)), "fir");
    // A recording that is not under the root it was listed from.
    RecordingRow gone = a;
    // Minute 59 was never Put, so the source is missing. SelectionBytes then counts only existing
    // files: 5 for "first" plus 6 for "second" gives 11.
    gone.fileName = RecordingName("2026120903", 59, 'S');
    EXPECT_EQ(dvr::BackupRecording(source.str(), deep, gone), CopyOutcome::SourceMissing);
    EXPECT_EQ(dvr::SelectionBytes(source.str(), {a, b, gone}), 5u + 6u);
}

// The copier writes into the path it is handed, not the recording's name. After NoSpace,
// BackupRecording removes that half-written piece, so neither name exists.
TEST_F(BackupTree, AFullDiskLeavesNoRecordingNamedCopy) {
    const RecordingRow row = Put("2026120903", "CH1", 1, std::string(5000, 'v'));
    std::string partial;
    // The disk fills after half the recording was written.
    const dvr::FileCopier fillsUp = [&](const std::string&, const std::string& to,
                                        const dvr::CopyGoOn&) {
        partial = to;
        WriteFileBytes(to, std::string(2500, 'v'));
        return CopyOutcome::NoSpace;
    };
    EXPECT_EQ(dvr::BackupRecording(source.str(), target.str(), row, fillsUp), CopyOutcome::NoSpace);
    EXPECT_FALSE(fs::exists(dvr::RecordingPath(target.str(), row)));
    EXPECT_FALSE(partial.empty());
    EXPECT_FALSE(fs::exists(partial));
    // With room again it goes through, past a piece left by a cut-off copy.
    WriteFileBytes(partial, "left over");
    EXPECT_EQ(dvr::BackupRecording(source.str(), target.str(), row), CopyOutcome::Copied);
    EXPECT_EQ(fs::file_size(dvr::RecordingPath(target.str(), row)), 5000u);
    EXPECT_FALSE(fs::exists(partial));
}

// The copier's second call fails with NoSpace, and the started callback pauses the worker as row 2
// begins. Row 2 still finishes as Copied, row 3 is never copied, and the finished callback reports
// 2 copied, 1 failed and paused.
TEST_F(BackupTree, TheWorkerReportsEachRowAndPausesAfterTheOneInHand) {
    std::vector<RecordingRow> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(Put("2026120903", "CH1", i, "rec" + std::to_string(i)));
    }
    std::mutex lock;
    std::condition_variable finished;
    std::vector<std::pair<int, CopyOutcome>> done;
    int copied = -1;
    int failed = -1;
    bool paused = false;
    int calls = 0;
    // The second copy fills the disk; the pause comes during the third.
    dvr::BackupCopy copy(
        [&](const std::string& from, const std::string& to, const dvr::CopyGoOn& goOn) {
            ++calls;
            if (calls == 2) {
                return CopyOutcome::NoSpace;
            }
            return dvr::CopyFileBytes(from, to, goOn);
        });
    dvr::BackupCopy::Callbacks callbacks;
    callbacks.started = [&](int row) {
        if (row == 2) {
            copy.Pause();
        }
    };
    // The done and finished callbacks are guarded by the lock, because the test thread waits on
    // the same state.
    callbacks.done = [&](int row, CopyOutcome outcome) {
        std::lock_guard<std::mutex> guard(lock);
        done.emplace_back(row, outcome);
    };
    callbacks.finished = [&](int c, int f, bool p) {
        std::lock_guard<std::mutex> guard(lock);
        copied = c;
        failed = f;
        paused = p;
        finished.notify_all();
    };
    copy.Start(source.str(), target.str(), rows, callbacks);
    {
        std::unique_lock<std::mutex> guard(lock);
        // The 10-second wait_for turns a worker that never finishes into a test failure instead of
        // a hang.
        ASSERT_TRUE(
            finished.wait_for(guard, std::chrono::seconds(10), [&] { return copied >= 0; }));
    }
    EXPECT_EQ(done,
              (std::vector<std::pair<int, CopyOutcome>>{
                  {0, CopyOutcome::Copied}, {1, CopyOutcome::NoSpace}, {2, CopyOutcome::Copied}}));
    EXPECT_EQ(copied, 2);
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(paused);
    EXPECT_FALSE(fs::exists(dvr::RecordingPath(target.str(), rows[3])));

    // A new start is not held back by the earlier pause.
    copied = -1;
    // Clearing started means the second run has no pause. Setting copied back to -1 re-arms the
    // wait's predicate.
    callbacks.started = nullptr;
    copy.Start(source.str(), target.str(), {rows[3]}, callbacks);
    std::unique_lock<std::mutex> guard(lock);
    ASSERT_TRUE(finished.wait_for(guard, std::chrono::seconds(10), [&] { return copied >= 0; }));
    EXPECT_EQ(copied, 1);
    EXPECT_FALSE(paused);
    EXPECT_TRUE(fs::exists(dvr::RecordingPath(target.str(), rows[3])));
}

// A copy stopped part way (the user's cancel, the program's close) leaves nothing of itself: no
// piece under the temporary name and no recording-named copy; a copy there before stays as it
// was. The worker's Cancel stops the recording in hand, however large, and waits for it.
TEST_F(BackupTree, ACopyStoppedPartWayLeavesNothingOfItself) {
    // The empty file is replaced by a 64 MiB sparse file, so the copy takes many pieces.
    // threePieces allows three pieces, and the copy stops on the fourth ask, leaving neither the
    // target nor ".part".
    const RecordingRow row = Put("2026120903", "CH1", 1, "");
    const std::string from = dvr::RecordingPath(source.str(), row);
    ASSERT_TRUE(playback_testing::WriteSparseFile(from, uint64_t(64) << 20));
    const std::string to = dvr::RecordingPath(target.str(), row);
    int asked = 0;
    const dvr::CopyGoOn threePieces = [&] { return ++asked <= 3; };
    EXPECT_EQ(
        dvr::BackupRecording(source.str(), target.str(), row, dvr::CopyFileBytes, threePieces),
        CopyOutcome::Cancelled);
    EXPECT_EQ(asked, 4);
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(fs::exists(to + ".part"));
    // A copy of the same size that differs: stopped while it is compared, it is kept.
    ASSERT_TRUE(playback_testing::WriteSparseFile(to, uint64_t(64) << 20));
    WriteFileBytes(to + ".part", "left over");
    // Opening with in|out does not truncate the file, so only the first byte becomes 'x' and the
    // size still matches the source. The copy therefore has to compare bytes, and a cancel during
    // that compare keeps the old copy.
    std::ofstream(to, std::ios::in | std::ios::out | std::ios::binary).write("x", 1);
    asked = 0;
    EXPECT_EQ(
        dvr::BackupRecording(source.str(), target.str(), row, dvr::CopyFileBytes, threePieces),
        CopyOutcome::Cancelled);
    EXPECT_EQ(ReadFileBytes(to).substr(0, 2), std::string("x\0", 2));
    fs::remove(to);
    fs::remove(to + ".part");

    // The worker, on a recording of 4 GiB: cancelled while it copies.
    ASSERT_TRUE(playback_testing::WriteSparseFile(from, uint64_t(4) << 30));
    std::mutex lock;
    std::vector<CopyOutcome> outcomes;
    dvr::BackupCopy copy;
    dvr::BackupCopy::Callbacks callbacks;
    // Records every outcome the worker reports, so the test can check that cancelling produces
    // exactly one, Cancelled.
    callbacks.done = [&](int, CopyOutcome outcome) {
        std::lock_guard<std::mutex> guard(lock);
        outcomes.push_back(outcome);
    };
    copy.Start(source.str(), target.str(), {row}, callbacks);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const auto copiedSoFar = [&] {
        std::error_code error;
        // The error_code overload turns a ".part" file not yet created into size 0 instead of an
        // exception.
        const auto size = fs::file_size(to + ".part", error);
        return error ? 0 : size;
    };
    // Polls until at least 8 MiB of the 4 GiB sparse source has been copied, or the 30-second
    // deadline passes, so Cancel lands while a piece is being written.
    while (copiedSoFar() < (uint64_t(8) << 20) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GE(copiedSoFar(), uint64_t(8) << 20);
    // Cancel returns only once the worker has stopped: Running is already false and the single
    // Cancelled outcome is in.
    copy.Cancel();
    EXPECT_FALSE(copy.Running());
    EXPECT_EQ(outcomes, std::vector<CopyOutcome>{CopyOutcome::Cancelled});
    EXPECT_FALSE(fs::exists(to));
    EXPECT_FALSE(fs::exists(to + ".part"));
}

TEST(RootDeletion, RefusesRootsThatMustNeverBeEmptied) {
    TempDir home;
    TempDir place;
    WriteFileBytes(place.file("file"), "x");
    struct Case {
        std::string root;
        dvr::RootRefusal refusal;
    };
    // "/" and "/tmp/.." both name the filesystem root. Home is matched with or without a trailing
    // slash. A file and a missing path are both NotAFolder, and only a real folder passes.
    const Case cases[] = {
        {"", dvr::RootRefusal::Empty},
        {"/", dvr::RootRefusal::FilesystemRoot},
        {"/tmp/..", dvr::RootRefusal::FilesystemRoot},
        {home.str(), dvr::RootRefusal::HomeFolder},
        {home.str() + "/", dvr::RootRefusal::HomeFolder},
        {place.file("file"), dvr::RootRefusal::NotAFolder},
        {place.file("missing"), dvr::RootRefusal::NotAFolder},
        {place.str(), dvr::RootRefusal::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dvr::CheckDeletableRoot(c.root, home.str()), c.refusal) << c.root;
    }
}

TEST(RootDeletion, EmptiesTheRootAndKeepsIt) {
    TempDir home;
    TempDir root;
    fs::create_directories(root.path() / "2026120903" / "CH1");
    WriteFileBytes((root.path() / "2026120903" / "CH1" / "a.VEXO").string(), "a");
    WriteFileBytes(root.file("loose"), "b");
    // The removed count includes folders as well as files: the hour folder, CH1, a.VEXO and
    // "loose" make 4. The callback always says yes.
    const dvr::RootDeleteOutcome outcome =
        dvr::DeleteRootContents(root.str(), home.str(), [] { return true; });
    EXPECT_EQ(outcome.refusal, dvr::RootRefusal::None);
    EXPECT_EQ(outcome.removed, 4);
    EXPECT_EQ(outcome.failed, 0);
    // The root itself is kept and left empty.
    EXPECT_TRUE(fs::is_directory(root.path()));
    EXPECT_TRUE(fs::is_empty(root.path()));

    // Passing the home folder as the root is refused before anything is removed.
    const dvr::RootDeleteOutcome refused =
        dvr::DeleteRootContents(home.str(), home.str(), [] { return true; });
    EXPECT_EQ(refused.refusal, dvr::RootRefusal::HomeFolder);
    EXPECT_EQ(refused.removed, 0);
}

}  // namespace
