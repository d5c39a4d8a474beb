/*
 * Checks that EventLogWriter appends CRLF-ended lines to LOG/<yyyymmdd>.dat under its folder, with
 * the day taken from the injected clock's local date. It also checks that the LOG folder is made
 * again when missing, that a blocked folder is tolerated, and that concurrent writers never
 * interleave inside a line. EventList keeping only its newest events and EventHeader's bracketed
 * time format are covered at the end.
 */
#include "dvr/core/event_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "dvr/core/event_list.h"
#include "tests/support/test_support.h"

using dvr::EventLogWriter;
using testing_support::ReadFileBytes;
using testing_support::TempDir;

namespace {

class EventLogTest : public ::testing::Test {
protected:
    TempDir dir;
    platform::ManualClock clock{platform::LocalTimeToEpoch(2026, 12, 8, 8, 0, 0)};
    // The writer gets the temporary folder with a trailing slash and the manual clock, so tests
    // move time with Set and Advance.
    EventLogWriter writer{dir.str() + "/", clock};
    std::string DayFile(const char* date) { return dir.str() + "/LOG/" + date + ".dat"; }
};

TEST_F(EventLogTest, LinesKeepTheirCharacterPositions) {
    writer.Write(12, 0, " program start");
    writer.Write(3, 3, " Motion is detected");
    writer.Write(0, 0, "x\r\ny");
    // Each line is the two-digit kind, the local time, ':', the source (SYS for channel 0, CHn
    // otherwise), '-' and the text. A CR or LF inside the text becomes a space, so "x\r\ny" is
    // written as "x  y".
    EXPECT_EQ(ReadFileBytes(DayFile("20261208")),
              "122026-12-08 08:00:00:SYS- program start\r\n"
              "032026-12-08 08:00:00:CH3- Motion is detected\r\n"
              "002026-12-08 08:00:00:SYS-x  y\r\n");
    const std::string line =
        EventLogWriter::FormatLine(3, 3, " t", platform::Clock::LocalTime(clock.Now()));
    // The prefix has fixed positions: two kind digits and a 19-character time put ':' at 21, the
    // source at 22 to 24 and '-' at 25.
    EXPECT_EQ(line.substr(22, 3), "CH3");
    EXPECT_EQ(line.substr(21, 1), ":");
    EXPECT_EQ(line.substr(25, 1), "-");
}

TEST_F(EventLogTest, EventAfterMidnightGoesToTheNewDayFile) {
    clock.Set(platform::LocalTimeToEpoch(2026, 12, 8, 23, 59, 59));
    writer.Write(12, 0, " late");
    // One second past 23:59:59 moves the local date on, so the next line goes to 20261209.dat and
    // the earlier file keeps only its own line.
    clock.Advance(1);
    writer.Write(12, 0, " early");
    EXPECT_EQ(ReadFileBytes(DayFile("20261208")), "122026-12-08 23:59:59:SYS- late\r\n");
    EXPECT_EQ(ReadFileBytes(DayFile("20261209")), "122026-12-09 00:00:00:SYS- early\r\n");
}

TEST_F(EventLogTest, DeletedLogFolderIsMadeAgain) {
    writer.Write(12, 0, " one");
    std::filesystem::remove_all(dir.path() / "LOG");
    // The write after the removal creates LOG again and starts a fresh day file, so only " two" is
    // in it.
    writer.Write(12, 0, " two");
    EXPECT_EQ(ReadFileBytes(DayFile("20261208")), "122026-12-08 08:00:00:SYS- two\r\n");
}

TEST_F(EventLogTest, UnwritableFolderLosesTheLineQuietly) {
    // A file named LOG occupies the folder's place, and the write must leave that file's bytes
    // unchanged.
    testing_support::WriteFileBytes(dir.file("LOG"), "a file where the folder should be");
    writer.Write(12, 0, " lost");  // must neither throw nor crash
    EXPECT_EQ(ReadFileBytes(dir.file("LOG")), "a file where the folder should be");
}

TEST_F(EventLogTest, ThreadsNeverTearALine) {
    constexpr int kThreads = 8;
    constexpr int kLines = 300;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            // Each thread's text ends in 200 copies of its own letter, so a torn line would show a
            // foreign letter or a short run.
            const std::string text =
                " thread " + std::to_string(t) + " " + std::string(200, 'a' + t);
            for (int i = 0; i < kLines; ++i) {
                // t % 5 gives sources 0 to 4, all of which print as three characters (SYS, CH1 to
                // CH4), which keeps the thread digit at a fixed position.
                writer.Write(12, t % 5, text);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    std::istringstream in(ReadFileBytes(DayFile("20261208")));
    std::string line;
    int count = 0;
    while (std::getline(in, line)) {
        ASSERT_FALSE(line.empty());
        ASSERT_EQ(line.back(), '\r');
        // The prefix is 2 + 19 + 1 + 3 + 1 = 26 bytes, and " thread " adds 8 more, which puts the
        // thread digit at index 34.
        const int t = line[34] - '0';  // the kind, time, source and " thread "
        ASSERT_GE(t, 0);
        ASSERT_LT(t, kThreads);
        // std::getline drops the '\n', so the 200 letters sit just before the remaining '\r'.
        ASSERT_EQ(line.substr(line.size() - 201, 200), std::string(200, 'a' + t));
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST(EventListTest, KeepsTheNewestSevenEventsNewestOnTop) {
    dvr::EventList list;
    for (int i = 1; i <= 8; ++i) {
        list.Add(testing_support::Numbered("h", i), testing_support::Numbered("t", i));
    }
    const auto& lines = list.Lines();
    // Eight events of two lines each leave only the newest seven, which is 14 lines from h8/t8
    // down to h2/t2, so event 1 is gone.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[0], "h8");
    EXPECT_EQ(lines[1], "t8");
    EXPECT_EQ(lines[12], "h2");
    EXPECT_EQ(lines[13], "t2");
}

TEST(EventHeaderTest, FormatsMonthDayAndTime) {
    const std::tm local =
        platform::Clock::LocalTime(platform::LocalTimeToEpoch(2026, 3, 4, 5, 6, 7));
    // The month, day and time sit in brackets after a leading space, followed directly by the
    // given source text.
    EXPECT_EQ(dvr::EventHeader(local, " SYS"), " [03/04 05:06:07] SYS");
}

}  // namespace
