// Whether the PC is on line, as the desktop sees it: NetworkManager's overall state, asked over
// the system D-Bus. Where no system bus or no NetworkManager answers (servers, containers),
// the fallback (the kernel's routes) decides.
#pragma once

#include <memory>

#include "platform/connectivity.h"

namespace platform::ui {

class NetworkManagerConnectivity : public Connectivity {
public:
    explicit NetworkManagerConnectivity(
        std::unique_ptr<Connectivity> fallback = std::make_unique<RouteConnectivity>());
    bool IsOnline() const override;

private:
    std::unique_ptr<Connectivity> fallback_;
};

}  // namespace platform::ui
