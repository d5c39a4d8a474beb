#include "dvr/admin/ui/web_viewers.h"

#include "dvr/shell/main_dialog.h"

namespace dvr {

std::vector<WebViewerRow> SignedInWebViewers(const CDvrMainDlg& /*main*/) {
    return {};
}

bool AnyWebViewerSignedIn(const CDvrMainDlg& main) {
    return main.m_remote.webViewers > 0;
}

void ForceWebViewerExit(CDvrMainDlg& /*main*/, int /*slot*/) {}

}  // namespace dvr
