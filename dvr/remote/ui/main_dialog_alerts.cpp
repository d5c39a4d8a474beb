// The main window's text and voice alerts (the work is the alert dispatcher's).
#include "dvr/shell/main_dialog.h"

namespace dvr {

void CDvrMainDlg::SendMotionAlert(int ch) {
    m_alerts->SendMotionAlert(ch);
}

void CDvrMainDlg::SendCameraTroubleAlert(int ch) {
    m_alerts->SendCameraTroubleAlert(ch);
}

void CDvrMainDlg::SendSmsAlert(const std::string& text, int ch) {
    m_alerts->SendSmsAlert(text, ch);
}

void CDvrMainDlg::SendVmsAlert(const std::string& text, int ch) {
    m_alerts->SendVmsAlert(text, ch);
}

}  // namespace dvr
