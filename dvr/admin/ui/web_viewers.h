// What the service page asks of the web viewer server: the signed-in viewers and the
// administrator's disconnect.
#pragma once

#include <string>
#include <vector>

namespace dvr {

class CDvrMainDlg;

struct WebViewerRow {
    int slot = 0;  // 1-3
    std::string address;
};

std::vector<WebViewerRow> SignedInWebViewers(const CDvrMainDlg& main);
bool AnyWebViewerSignedIn(const CDvrMainDlg& main);
// Ends the viewer of that slot (ForcedExit, then the connection closes).
void ForceWebViewerExit(CDvrMainDlg& main, int slot);

}  // namespace dvr
