// Finding recordings in the recording tree: the range rules, the name rules, the walk and its
// worker, and deleting chosen recordings.
#include "dvr/playback/recording_search.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "dvr/playback/recording_delete.h"
#include "dvr/playback/recording_walk.h"
#include "tests/support/playback_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

using dvr::HourRange;
using dvr::RecordingKind;
using dvr::RecordingRow;
using dvr::SearchRequest;
using playback_testing::RecordingName;
using testing_support::TempDir;
using testing_support::WriteFileBytes;

namespace fs = std::filesystem;

// The window ends at the given hour and starts two hours earlier, but not below hour 1 unless the
// hour is 0 itself: 5 gives 3 to 5, 2 gives 1 to 2, 1 gives 1 to 1, and 0 gives 0 to 0.
TEST(RecordingSearchRange, DefaultWindowReachesTwoHoursBackWithinTheDay) {
    const std::pair<int, HourRange> cases[] = {{0, {0, 0}}, {1, {1, 1}}, {2, {1, 2}},
                                               {3, {1, 3}}, {5, {3, 5}}, {23, {21, 23}}};
    for (const auto& [hour, range] : cases) {
        EXPECT_EQ(dvr::DefaultSearchHours(hour), range) << hour;
    }
}

// Keys are the date digits followed by the two-digit hour, so 2026-12-08 at hour 3 becomes
// 2026120803, and a later hour compares larger, across midnight and the year end too. A range is
// refused as a whole when either date is empty or not in dash form, or when its start lies after
// its end.
TEST(RecordingSearchRange, KeysAndRefusals) {
    struct Case {
        const char* from;
        int fromHour;
        const char* to;
        int toHour;
        // A negative fromKey marks a case that must be refused; its toKey is then never read.
        int64_t fromKey;  // -1: refused
        int64_t toKey;
    };
    const Case cases[] = {
        {"2026-12-08", 3, "2026-12-08", 5, 2026120803, 2026120805},
        {"2026-12-08", 5, "2026-12-08", 5, 2026120805, 2026120805},
        {"2026-12-08", 5, "2026-12-08", 3, -1, 0},                    // later start hour, same day
        {"2026-12-08", 23, "2026-12-09", 1, 2026120823, 2026120901},  // across midnight
        {"2026-12-09", 1, "2026-12-08", 23, -1, 0},                   // start after end
        {"", 0, "2026-12-08", 3, -1, 0},                              // no date
        {"2026-12-08", 0, "", 3, -1, 0},
        {"2026/12/08", 0, "2026-12-08", 3, -1, 0},  // not a date
        {"2026-12-31", 22, "2027-01-01", 2, 2026123122, 2027010102},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + std::to_string(c.fromHour) + " - " + c.to);
        const auto keys = dvr::MakeSearchKeys(c.from, c.fromHour, c.to, c.toHour);
        if (c.fromKey < 0) {
            EXPECT_FALSE(keys.has_value());
        } else {
            ASSERT_TRUE(keys.has_value());
            EXPECT_EQ(keys->from, c.fromKey);
            EXPECT_EQ(keys->to, c.toKey);
        }
    }
}

// A recording name is the 20-character start stem, a dash, the 15-character end stamp, S or M, an
// optional dash with at least one digit, and .VEXO in any case. Anything off by a character gives
// 0: a digit without its dash, a trailing .part, a one-digit second, or an underscore in place of
// the space.
TEST(RecordingNames, OnlyNamesOfTheRecordingPatternAreRecordings) {
    const std::string base = "2026-12-08 23h05m00s-12-08 23h35m10s";
    const std::pair<std::string, char> cases[] = {
        {base + "S.VEXO", 'S'},
        {base + "M.VEXO", 'M'},
        {base + "S-2.VEXO", 'S'},
        {base + "M-13.VEXO", 'M'},
        {base + "S.vexo", 'S'},  // written on a system that does not keep case
        {base + "X.VEXO", 0},    // no kind of ours
        {base + "S-.VEXO", 0},
        {base + "S-x.VEXO", 0},
        {base + "S2.VEXO", 0},
        {base + "S.VEXO.part", 0},
        {base + "S.avi", 0},
        {"2026-12-08 23h05m00s.avi", 0},  // still being written
        {"2026-12-08 23h05m00s-12-08 23h35m1S.VEXO", 0},
        {"2026-12-08_23h05m00s-12-08 23h35m10sS.VEXO", 0},
        {"notes.VEXO", 0},
        {".VEXO", 0},
    };
    for (const auto& [name, kind] : cases) {
        EXPECT_EQ(dvr::RecordingKindOf(name), kind) << name;
    }
}

// Sizes are whole 1024-byte units, rounded down: 1,234,567 / 1024 = 1205.6, shown as 1,205KB, and
// 1,023 bytes shows as 0KB. A missing path or a folder gives an empty text.
TEST(RecordingNames, FileSizeInKilobytesGroupedByThousands) {
    TempDir dir;
    WriteFileBytes(dir.file("a"), std::string(1234567, 'x'));
    WriteFileBytes(dir.file("b"), std::string(1023, 'x'));
    EXPECT_EQ(dvr::FormatFileSize(dir.file("a")), "1,205KB");
    EXPECT_EQ(dvr::FormatFileSize(dir.file("b")), "0KB");
    EXPECT_EQ(dvr::FormatFileSize(dir.file("missing")), "");
    EXPECT_EQ(dvr::FormatFileSize(dir.str()), "");
    const std::pair<uint64_t, const char*> numbers[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {123456, "123,456"}, {1234567, "1,234,567"}};
    for (const auto& [number, text] : numbers) {
        EXPECT_EQ(dvr::GroupThousands(number), text);
    }
}

// A recording tree of four hours around midnight, with a renamed channel and things that are
// not recordings.
class RecordingTree : public ::testing::Test {
protected:
    // Eight recordings plus the -2 copy make nine real recordings over the five hour folders 22,
    // 23, 00, 01 and 02; every search total below counts from these. The rest must never be
    // listed: an .avi still open, a text file, kind X, a name directly in an hour folder, a folder
    // named like a recording, a folder whose name is not an hour key, and a file at the root named
    // as an hour.
    void SetUp() override {
        Add("2026120822", "CH1", 10, 'S');
        Add("2026120823", "CH1", 5, 'S');
        Add("2026120823", "CH1", 40, 'M');
        Add("2026120823", "Door", 10, 'S');  // channel 1 was called Door then
        Add("2026120900", "CH1", 0, 'S');
        Add("2026120900", "CH2", 1, 'M');
        Add("2026120901", "CH2", 2, 'S');
        Add("2026120902", "CH1", 3, 'S');
        // A second recording of the same times, named when the first name was taken.
        const std::string taken = RecordingName("2026120900", 0, 'S');
        // The first 37 characters end at the kind letter, so this is the -2 name a second clip of
        // the same times gets.
        Write("2026120900", "CH1", taken.substr(0, 37) + "-2.VEXO");
        // Not recordings, or not where recordings are.
        Write("2026120900", "CH1", "2026-12-09 00h50m00s.avi");
        Write("2026120900", "CH1", "notes.txt");
        Write("2026120900", "CH1", RecordingName("2026120900", 9, 'X'));
        Write("2026120900", "", RecordingName("2026120900", 7, 'S'));  // loose in the hour
        fs::create_directories(root.path() / "2026120900" / "CH1" /
                               RecordingName("2026120900", 8, 'S'));  // a folder of that name
        Write("2026120900x", "CH1", RecordingName("2026120900", 11, 'S'));
        Write("", "", "2026120903");  // a file named as an hour
    }
    // An empty hour or channel puts the file one level higher. Every file is 3000 bytes, which is
    // 2 once divided by 1024 and rounded down, the size text each row is checked for.
    void Write(const std::string& hour, const std::string& channel, const std::string& name) {
        fs::path folder = root.path();
        if (!hour.empty()) {
            folder /= hour;
        }
        if (!channel.empty()) {
            folder /= channel;
        }
        fs::create_directories(folder);
        WriteFileBytes((folder / name).string(), std::string(3000, 'v'));
    }
    void Add(const std::string& hour, const std::string& channel, int minute, char kind) {
        Write(hour, channel, RecordingName(hour, minute, kind));
    }
    using Found = std::tuple<std::string, std::string, std::string>;  // hour, channel, file
    // One walking thread hands on each row; several hand on batches, unpacked here.
    std::vector<Found> List(int64_t from, int64_t to, const std::string& channel,
                            RecordingKind kind, int walkers = 1) {
        SearchRequest request{root.str(), {from, to}, channel, kind};
        std::vector<Found> found;
        const auto take = [&](RecordingRow&& row) {
            // The title is the name up to and including the kind letter, and the kind is that
            // letter at index 36.
            EXPECT_EQ(row.title, row.fileName.substr(0, 37));
            EXPECT_EQ(row.kind, row.title[36]);
            EXPECT_EQ(row.sizeText, "2KB");
            found.emplace_back(row.hourFolder, row.channel, row.fileName);
        };
        // Both paths get a keep-going check that always answers yes; with more than one walker the
        // rows come in packed batches that Unpack turns back into rows.
        const int count = walkers == 1
                              ? dvr::ListRecordings(
                                    request, [] { return true; }, take)
                              : dvr::ListRecordingBatches(
                                    request, [] { return true; },
                                    [&](dvr::RecordingBatch&& batch) {
                                        for (const dvr::PackedRecording& row : batch.rows) {
                                            take(batch.Unpack(row));
                                        }
                                    },
                                    {}, walkers);
        // The returned count must match the rows handed over; the sort is needed because several
        // walkers hand rows on in no fixed order.
        EXPECT_EQ(count, int(found.size()));
        std::sort(found.begin(), found.end());
        return found;
    }
    static Found F(const std::string& hour, const std::string& channel, int minute, char kind) {
        return {hour, channel, RecordingName(hour, minute, kind)};
    }

    TempDir root;
};

// Each case runs with one walker and with three, and both must list the same sorted rows. An empty
// channel means every channel folder, a channel name matches only the folder of that exact name,
// and the kind filters on the kind letter.
TEST_F(RecordingTree, SearchRulesByRangeChannelAndKind) {
    const std::string second = RecordingName("2026120900", 0, 'S').substr(0, 37) + "-2.VEXO";
    struct Case {
        const char* what;
        int64_t from;
        int64_t to;
        std::string channel;
        RecordingKind kind;
        std::vector<Found> expected;
    };
    const std::vector<Case> cases = {
        {"one hour, all channels",
         2026120823,
         2026120823,
         "",
         RecordingKind::All,
         {F("2026120823", "CH1", 5, 'S'), F("2026120823", "CH1", 40, 'M'),
          F("2026120823", "Door", 10, 'S')}},
        {"23 of one day to 1 of the next takes three hours",
         2026120823,
         2026120901,
         "",
         RecordingKind::All,
         {F("2026120823", "CH1", 5, 'S'),
          F("2026120823", "CH1", 40, 'M'),
          F("2026120823", "Door", 10, 'S'),
          F("2026120900", "CH1", 0, 'S'),
          {"2026120900", "CH1", second},
          F("2026120900", "CH2", 1, 'M'),
          F("2026120901", "CH2", 2, 'S')}},
        {"a channel tab reads only its own folder (the renamed one is not it)",
         2026120822,
         2026120902,
         "CH1",
         RecordingKind::All,
         {F("2026120822", "CH1", 10, 'S'),
          F("2026120823", "CH1", 5, 'S'),
          F("2026120823", "CH1", 40, 'M'),
          F("2026120900", "CH1", 0, 'S'),
          {"2026120900", "CH1", second},
          F("2026120902", "CH1", 3, 'S')}},
        {"the tab of the old name",
         2026120800,
         2026120923,
         "Door",
         RecordingKind::All,
         {F("2026120823", "Door", 10, 'S')}},
        {"Save lists continuous recordings only",
         2026120823,
         2026120823,
         "",
         RecordingKind::Save,
         {F("2026120823", "CH1", 5, 'S'), F("2026120823", "Door", 10, 'S')}},
        {"Motion lists motion clips only",
         2026120800,
         2026120923,
         "",
         RecordingKind::Motion,
         {F("2026120823", "CH1", 40, 'M'), F("2026120900", "CH2", 1, 'M')}},
        {"a channel without recordings", 2026120800, 2026120923, "CH3", RecordingKind::All, {}},
        {"a range with no hour folder", 2026120903, 2026121023, "", RecordingKind::All, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Found> expected = c.expected;
        std::sort(expected.begin(), expected.end());
        for (int walkers : {1, 3}) {
            EXPECT_EQ(List(c.from, c.to, c.channel, c.kind, walkers), expected) << walkers;
        }
    }
}

TEST_F(RecordingTree, MissingRootListsNothing) {
    // The key range 0 to 9999999999 takes any hour; with no root neither a row nor a progress
    // report may come, and the count is 0.
    SearchRequest request{root.str() + "/gone", {0, 9999999999}, "", RecordingKind::All};
    int progress = 0;
    EXPECT_EQ(dvr::ListRecordings(
                  request, [] { return true; }, [](RecordingRow&&) { FAIL(); },
                  [&](int, int) { ++progress; }),
              0);
    EXPECT_EQ(progress, 0);
}

TEST_F(RecordingTree, WalkEndsWhenAskedKeepingWhatItFoundAndReportsProgressNewestFirst) {
    SearchRequest request{root.str(), {2026120800, 2026120923}, "", RecordingKind::All};
    std::vector<std::pair<int, int>> progress;
    std::vector<std::string> hours;
    int rows = 0;
    // The keep-going check turns false after the second progress report. Progress counts the five
    // hour folders in range and they are walked newest first, so only hours 02 and 01 are walked,
    // and the rows already found there are still counted in the result.
    const int found = dvr::ListRecordings(
        request, [&] { return progress.size() < 2; },
        [&](RecordingRow&& row) {
            ++rows;
            hours.push_back(row.hourFolder);
        },
        [&](int done, int total) { progress.emplace_back(done, total); });
    EXPECT_EQ(found, rows);
    EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{1, 5}, {2, 5}}));
    // The two newest hours: 02 and 01.
    EXPECT_EQ(std::set<std::string>(hours.begin(), hours.end()),
              (std::set<std::string>{"2026120902", "2026120901"}));
}

TEST_F(RecordingTree, WorkerHandsOverEveryRowAndStopKeepsTheRowsSoFar) {
    dvr::RecordingSearch search;
    std::mutex lock;
    std::condition_variable done;
    int handed = 0;
    // -1 means finished has not run yet; stopped starts true so the check below proves finished
    // reported a walk that was not stopped.
    int reported = -1;
    bool stopped = true;
    dvr::RecordingSearch::Callbacks callbacks;
    // Batches and the end report arrive on the worker thread, so the counters are changed under
    // the lock.
    callbacks.rows = [&](dvr::RecordingBatch&& rows) {
        std::lock_guard<std::mutex> guard(lock);
        handed += int(rows.rows.size());
    };
    callbacks.finished = [&](int rows, bool wasStopped) {
        std::lock_guard<std::mutex> guard(lock);
        reported = rows;
        stopped = wasStopped;
        done.notify_all();
    };
    search.Start({root.str(), {2026120800, 2026120923}, "", RecordingKind::All}, callbacks);
    {
        std::unique_lock<std::mutex> guard(lock);
        ASSERT_TRUE(done.wait_for(guard, std::chrono::seconds(10), [&] { return reported >= 0; }));
    }
    // Nine: the eight recordings added in SetUp and the -2 copy.
    EXPECT_EQ(reported, 9);
    EXPECT_EQ(handed, 9);
    EXPECT_FALSE(stopped);
    EXPECT_FALSE(search.Running());

    // Stopped before it starts walking: it ends at once, reporting a stop.
    reported = -1;
    handed = 0;
    search.Start({root.str(), {2026120800, 2026120923}, "", RecordingKind::All}, callbacks);
    // The counters are read right after Cancel without waiting, so finished must have run by the
    // time Cancel returns; how many rows came is not fixed, only that the rows handed match the
    // count reported.
    search.Stop();
    search.Cancel();
    EXPECT_GE(reported, 0);
    EXPECT_EQ(handed, reported);
}

TEST_F(RecordingTree, DeletingRowsRemovesExactlyTheirFiles) {
    // Only the file name, channel, kind and hour folder are filled in.
    const std::vector<RecordingRow> rows = {
        {"", RecordingName("2026120823", 5, 'S'), "CH1", 'S', "", "2026120823"},
        {"", RecordingName("2026120823", 99, 'S'), "CH1", 'S', "", "2026120823"},  // gone before
        {"", RecordingName("2026120900", 1, 'M'), "CH2", 'M', "", "2026120900"},
    };
    // Each row names root, hour folder, channel and file name. gone is true for each row whose
    // file is absent afterwards, the one never there included, while deleted counts only the two
    // files actually removed.
    const dvr::DeleteOutcome outcome = dvr::DeleteRecordings(root.str(), rows);
    EXPECT_EQ(outcome.gone, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(outcome.deleted, 2);
    EXPECT_FALSE(fs::exists(dvr::RecordingPath(root.str(), rows[0])));
    EXPECT_FALSE(fs::exists(dvr::RecordingPath(root.str(), rows[2])));
    // Everything else is still there.
    EXPECT_TRUE(
        fs::exists(root.path() / "2026120823" / "CH1" / RecordingName("2026120823", 40, 'M')));
    EXPECT_TRUE(
        fs::exists(root.path() / "2026120823" / "Door" / RecordingName("2026120823", 10, 'S')));
    // Nine recordings less the two deleted leave seven.
    EXPECT_EQ(List(2026120800, 2026120923, "", RecordingKind::All).size(), 7u);
}

TEST_F(RecordingTree, ARecordingThatCannotBeDeletedKeepsItsRow) {
    // Something that will not go where the recording was (here a folder with content).
    const std::string name = RecordingName("2026120901", 30, 'S');
    // The channel part carries the recording name, so a folder of that name is made under CH2 with
    // a file inside.
    Write("2026120901", "CH2/" + name, "inside");
    const std::vector<RecordingRow> rows = {{"", name, "CH2", 'S', "", "2026120901"}};
    const dvr::DeleteOutcome outcome = dvr::DeleteRecordings(root.str(), rows);
    // gone stays false for a path that is still there, and nothing counts as deleted.
    EXPECT_EQ(outcome.gone, std::vector<bool>{false});
    EXPECT_EQ(outcome.deleted, 0);
}

}  // namespace
