// What the administration sheet's service page needs of the web viewer server: the viewers
// signed in now, and the administrator's disconnect of one of them.
#pragma once

#include <string>
#include <vector>

namespace dvr {

struct WebViewerRow {
    int slot = 0;  // 1-3
    std::string address;
};

class WebViewerDirectory {
public:
    virtual ~WebViewerDirectory() = default;
    virtual std::vector<WebViewerRow> SignedInViewers() const = 0;
    // Sends the viewer of that slot ForcedExit and ends its connection.
    virtual void ForceWebExit(int slot) = 0;
};

}  // namespace dvr
