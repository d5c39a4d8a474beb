// The service page's way to the web viewer server (none until the server runs).
#pragma once

#include <vector>

#include "dvr/admin/web_viewer_directory.h"

namespace dvr {

class CDvrMainDlg;

std::vector<WebViewerRow> SignedInWebViewers(const CDvrMainDlg& main);
bool AnyWebViewerSignedIn(const CDvrMainDlg& main);
void ForceWebViewerExit(CDvrMainDlg& main, int slot);

}  // namespace dvr
