/*
 * Reaches the web viewer directory through the main dialog. It returns an empty list, or does
 * nothing, when WebViewers() returns null. A viewer counts as signed in by the remote viewer
 * counter or by the directory's list.
 */
#include "dvr/admin/ui/web_viewers.h"

#include "dvr/shell/main_dialog.h"

namespace dvr {

std::vector<WebViewerRow> SignedInWebViewers(const CDvrMainDlg& main) {
    const WebViewerDirectory* viewers = main.WebViewers();
    return viewers != nullptr ? viewers->SignedInViewers() : std::vector<WebViewerRow>{};
}

bool AnyWebViewerSignedIn(const CDvrMainDlg& main) {
    return main.m_remote.webViewers > 0 || !SignedInWebViewers(main).empty();
}

void ForceWebViewerExit(CDvrMainDlg& main, int slot) {
    if (WebViewerDirectory* viewers = main.WebViewers()) {
        viewers->ForceWebExit(slot);
    }
}

}  // namespace dvr
