// The main window's entry points into remote access that the start-up calls.
#include "dvr/shell/main_dialog.h"

namespace dvr {

// Without the added-service sign-in reader every start counts as "not signed in" (1), so the
// servers stay off.
int CDvrMainDlg::ReadServiceSignIn() {
    return 1;
}

bool CDvrMainDlg::IsInternetConnected() {
    return false;
}

// The alert receivers are read here once the alert sender exists.
void CDvrMainDlg::LoadSmsReceivers() {}

}  // namespace dvr
