// The day log as the record of the automatic exit. The exit ends the program, so the only
// thing that outlives it is its own line in the day log; a start later that day reads it back,
// so the exit comes once a day even when the clock shows its time twice (the autumn change, a
// clock set back) or the program is started again at that minute.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

namespace dvr {

// Whether the text of a day file holds the exit's line ("Predefined time, Computer exit", kind
// 11, the system, in any of the three languages) stamped at or after the exit time. An exit
// stamped earlier in the day was yesterday's, reached late (a clock set ahead over it).
bool DayLogHoldsExit(std::string_view dayLog, int exitHour, int exitMinute);

// The same for the day file of `today` in logFolder; a missing file, or anything but a plain
// file under its name (a pipe that would never end), holds none.
bool ExitLoggedOn(const std::string& logFolder, const std::tm& today, int exitHour, int exitMinute);

}  // namespace dvr
