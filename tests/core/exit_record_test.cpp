// The day log read back for the automatic exit done earlier that day.
#include "dvr/core/exit_record.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "platform/clock.h"
#include "tests/support/test_support.h"

namespace {

// Each case hands one day log to DayLogHoldsExit with an exit time of 02:30. A line counts only if
// it has the 11 kind prefix, the SYS source and a complete exit text, and is stamped at 02:30 or
// later. Other lines around it do not hide it, as the 03:00 case shows.
TEST(ExitRecord, OnlyTheExitLineOfThatDayAtOrAfterTheExitTimeCounts) {
    // English texts are in force, yet the Korean and Japanese exit lines below must still count.
    testing_support::ScopedEnglishTexts english;
    struct Case {
        const char* name;
        const char* log;
        bool holds;
    };
    const Case cases[] = {
        {"at the exit time", "112026-10-25 02:30:00:SYS-Predefined time, Computer exit\r\n", true},
        {"later, the spring gap's 03:00",
         "122026-10-25 01:00:00:SYS- program start\r\n"
         "112026-10-25 03:00:00:SYS-Predefined time, Computer exit\r\n"
         "122026-10-25 03:00:00:SYS- program exit\r\n",
         true},
        {"written in Korean",
         "112026-10-25 02:31:07:SYS-예약된 시간이 되어 컴퓨터를 종료합니다\r\n", true},
        {"written in Japanese",
         "112026-10-25 02:30:00:SYS-予約時刻になったためコンピューターを終了します\r\n", true},
        {"last line without its line end",
         "112026-10-25 02:30:00:SYS-Predefined time, Computer exit", true},
        {"earlier: yesterday's exit reached late",
         "112026-10-25 01:10:00:SYS-Predefined time, Computer exit\r\n", false},
        {"another kind", "122026-10-25 02:30:00:SYS-Predefined time, Computer exit\r\n", false},
        {"a channel's line", "112026-10-25 02:30:00:CH1-Predefined time, Computer exit\r\n", false},
        {"another text", "112026-10-25 02:30:00:SYS- Stop predefing the time\r\n", false},
        {"a torn line", "112026-10-25 02:30:00:SYS-Predefined time, Comp", false},
        {"empty", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dvr::DayLogHoldsExit(c.log, 2, 30), c.holds) << c.name;
    }
}

// ExitLoggedOn picks the day's file in the folder by the date of the given local time, named year,
// month and day followed by .dat. It then looks in that file for the exit at 02:30.
TEST(ExitRecord, TheDayFileIsReadByItsDateAndNeverWaitedOn) {
    testing_support::ScopedEnglishTexts english;
    testing_support::TempDir log;
    const std::tm day =
        platform::Clock::LocalTime(platform::LocalTimeToEpoch(2026, 10, 25, 9, 0, 0));
    EXPECT_FALSE(dvr::ExitLoggedOn(log.str(), day, 2, 30));  // no file
    testing_support::WriteFileBytes(log.file("20261024.dat"),
                                    "112026-10-24 02:30:00:SYS-Predefined time, Computer exit\r\n");
    EXPECT_FALSE(dvr::ExitLoggedOn(log.str(), day, 2, 30));  // another day's
    testing_support::WriteFileBytes(log.file("20261025.dat"),
                                    "112026-10-25 02:30:00:SYS-Predefined time, Computer exit\r\n");
    EXPECT_TRUE(dvr::ExitLoggedOn(log.str(), day, 2, 30));

    // A pipe under the day file's name (nobody ever writes into it) is no log.
    std::filesystem::remove(log.file("20261025.dat"));
    // Opening a FIFO for reading blocks until a writer opens it. Running the call on another
    // thread lets the five-second wait catch a hang instead of stalling the whole test.
    ASSERT_EQ(::mkfifo(log.file("20261025.dat").c_str(), 0600), 0);
    auto read =
        std::async(std::launch::async, [&] { return dvr::ExitLoggedOn(log.str(), day, 2, 30); });
    ASSERT_EQ(read.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_FALSE(read.get());
}

}  // namespace
