// The main window's entry points into remote access that the start-up calls.
#include "dvr/remote/service_sign_in.h"
#include "dvr/shell/main_dialog.h"

namespace dvr {

// 2 when the launcher left a complete sign-in of the added service in "MSET.ini", else 1.
int CDvrMainDlg::ReadServiceSignIn() {
    m_signIn = dvr::ReadServiceSignIn(GetModulePath(kServiceSignInFile));
    return m_signIn.result;
}

bool CDvrMainDlg::IsInternetConnected() {
    return m_env.connectivity && m_env.connectivity->IsOnline();
}

void CDvrMainDlg::LoadSmsReceivers() {
    // As for the other registry keys: a store that cannot be opened or written ends the
    // program, and says why.
    if (!m_smsSender.LoadSmsSettings(m_env.registry)) {
        ShowConfigNotWritable();
        EndProgram(0);
    }
}

}  // namespace dvr
