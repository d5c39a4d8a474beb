// The main window's timers.
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/timer_ids.h"

namespace dvr {

void CDvrMainDlg::OnTimer(int id) {
    switch (id) {
        case IDT_CLOCK:
            // The clock's work (display, schedule, day change, disk checks) joins here.
            break;
        default:
            break;
    }
}

}  // namespace dvr
