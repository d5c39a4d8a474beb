// The main window's timers.
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/timer_ids.h"

namespace dvr {

void CDvrMainDlg::OnTimer(int id) {
    switch (id) {
        case IDT_CLOCK: {
            // The rest of the clock's work (display, schedule, day change, disk checks) joins
            // here; the record files count their minutes at second 0.
            const std::tm now = m_env.clock->LocalNow();
            const int minute = now.tm_hour * 60 + now.tm_min;
            if (now.tm_sec == 0 && minute != m_lastCountedMinute) {
                m_lastCountedMinute = minute;
                CountFileMinutes();
            }
            break;
        }
        default:
            break;
    }
}

}  // namespace dvr
