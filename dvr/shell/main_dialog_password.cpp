// The password check of the main window.
#include "dvr/core/password_check.h"
#include "dvr/shell/main_dialog.h"
#include "dvr/shell/user_confirm_dlg.h"

namespace dvr {

bool CDvrMainDlg::ConfirmUser(int attempts, bool quiet) {
    PasswordPrompt prompt = m_env.askPassword;
    if (!prompt) {
        prompt = [this] { return AskPasswordWithDialog(isVisible() ? this : nullptr); };
    }
    PasswordCheck check(m_env.registry, std::move(prompt));
    switch (check.Confirm(attempts, quiet)) {
        case PasswordOutcome::Accepted:
            return true;
        case PasswordOutcome::Refused:
            return false;
        case PasswordOutcome::RegistryFailed:
            ShowConfigNotWritable();
            [[fallthrough]];
        case PasswordOutcome::Cancelled:
            // Both end the program; it goes down in order rather than being cut off.
            EndProgram(0);
            return false;
    }
    return false;
}

}  // namespace dvr
