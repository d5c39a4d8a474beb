// A settings file whose exit time or reservations hold values that are no whole numbers within
// their range (letters, nothing, junk after the digits, numbers outside it), as a hand edit or a
// damaged disk leaves it: the recorder starts with each one replaced by its default and logged
// once, arms no automatic exit, and the administrator's week shows no reservation.
#include <gtest/gtest.h>

#include <QLabel>
#include <algorithm>

#include "dvr/core/control_ids.h"
#include "dvr/core/timer_ids.h"
#include "platform/power.h"
#include "tests/ui/admin_sheet_fixture.h"

namespace {

using admin_testing::AdminSheetTest;

struct Row {
    const char* settings;
    std::vector<const char*> replaced;  // each "[SECTION] KEY=value -> used"
    int oldExitHour = -1;               // where the value was read as a number, the exit it made
    int oldExitMinute = 0;
};

TEST_F(AdminSheetTest, SettingsThatAreNoWholeNumberInRangeReadAsTheirDefault) {
    int powerOffs = 0;
    platform::ScopedPowerOff power([&] {
        ++powerOffs;
        return true;
    });
    const Row rows[] = {
        {"[OPTION]\r\nCloseHour=abc\r\nCloseMin=\r\n",
         {"[OPTION] CloseHour=abc -> 100", "[OPTION] CloseMin= -> 100"},
         0,
         0},
        {"[OPTION]\r\nCloseHour=15x\r\nCloseMin=30\r\n", {"[OPTION] CloseHour=15x -> 100"}, 15, 30},
        {"[OPTION]\r\nCloseHour=  0x5\r\nCloseMin=0\r\n", {"[OPTION] CloseHour=0x5 -> 100"}, 0, 0},
        {"[OPTION]\r\nCloseHour=24\r\nCloseMin=0\r\n", {"[OPTION] CloseHour=24 -> 100"}},
        {"[OPTION]\r\nCloseHour=16\r\nCloseMin=60\r\n", {"[OPTION] CloseMin=60 -> 100"}},
        {"[OPTION]\r\nCloseHour=16\r\nCloseMin=-5\r\n", {"[OPTION] CloseMin=-5 -> 100"}},
        {"[CH1]\r\nFUNCTION3=abc\r\nSTARTTIME-3=abc\r\nENDTIME2-3=24\r\n",
         {"[CH1] FUNCTION3=abc -> 100", "[CH1] STARTTIME-3=abc -> 100"}},
        {"[CH2]\r\nFUNCTION5=1abc\r\nSTARTTIME-5= 0x5\r\nENDTIME2-5=24\r\n",
         {"[CH2] FUNCTION5=1abc -> 100", "[CH2] STARTTIME-5=0x5 -> 100"}},
        {"[CH3]\r\nFUNCTION2=1\r\nSTARTTIME-2=8\r\nENDTIME1-2=100\r\nENDTIME2-2=\r\n",
         {"[CH3] ENDTIME2-2= -> 100"}},
        {"[CH4]\r\nFUNCTION7=2\r\nSTARTTIME-7=22\r\nENDTIME1-7=30\r\nENDTIME2-7=100\r\n",
         {"[CH4] ENDTIME1-7=30 -> 100"}},
        {"[CH1]\r\nFUNCTION1=-1\r\nSTARTTIME-1=6\r\nENDTIME2-1=9\r\n",
         {"[CH1] FUNCTION1=-1 -> 100"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.settings);
        clock.Set(platform::LocalTimeToEpoch(2024, 3, 5, 14, 7, 9));
        std::filesystem::remove_all(program.file("LOG"));
        StartWindow(row.settings);

        const std::string log = Log();
        for (const char* replaced : row.replaced) {
            EXPECT_EQ(testing_support::CountOf(
                          log, LogLine(12, "SYS",
                                       std::string(" Setting out of range replaced: ") + replaced)),
                      1)
                << log;
        }
        EXPECT_EQ(testing_support::CountOf(log, "Setting out of range replaced"),
                  int(row.replaced.size()))
            << log;

        // No exit time: the label says so and the time page offers none.
        EXPECT_EQ(qobject_cast<QLabel*>(dialog->Control(dvr::IDC_EXIT_TIME_LABEL))->text(), "None");
        dvr::CMyPropertySheet& s = OpenSheet();
        EXPECT_EQ(Shown(s.TimePage().Control(dvr::IDC_TIME_EXIT_HOUR)), "NULL");
        EXPECT_EQ(Shown(s.TimePage().Control(dvr::IDC_TIME_EXIT_MINUTE)), "NULL");
        // The week holds no reservation on any day of any channel.
        for (int day = 1; day <= 7; ++day) {
            for (int ch = 1; ch <= 4; ++ch) {
                EXPECT_EQ(s.ChannelPage().CellText(day, ch), "") << day << " " << ch;
            }
        }
        sheet.reset();

        // The clock passes the time the value would have been read as: no warning, no exit.
        if (row.oldExitHour >= 0) {
            const int day = row.oldExitHour * 60 + row.oldExitMinute <= 14 * 60 + 7 ? 6 : 5;
            const auto at =
                platform::LocalTimeToEpoch(2024, 3, day, row.oldExitHour, row.oldExitMinute, 0);
            for (int minutesBefore : {3, 0}) {
                clock.Set(at - minutesBefore * 60);
                dialog->OnTimer(dvr::IDT_CLOCK);
            }
            const auto& lines = dialog->EventLines().Lines();
            EXPECT_EQ(std::find(lines.begin(), lines.end(), " exit"), lines.end());
            EXPECT_FALSE(dialog->EndRequested());
            for (const char* file : {"/LOG/20240305.dat", "/LOG/20240306.dat"}) {
                const std::string dayLog = testing_support::ReadFileBytes(program.str() + file);
                EXPECT_EQ(dayLog.find("Predefined time"), std::string::npos) << dayLog;
            }
        }
        dialog->CloseInOrder();
        dialog.reset();
    }
    EXPECT_EQ(powerOffs, 0);
}

}  // namespace
