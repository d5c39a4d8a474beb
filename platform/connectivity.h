// Stands in for InternetGetConnectedState: whether this PC is on line. As that call did, it
// says nothing about reaching one server; it only tells a connected PC from one without any
// network. The desktop's own answer (NetworkManager over D-Bus) lives in platform/ui; this one
// reads the kernel's routes and needs nothing but /proc and /sys. Tests hand in a fixed answer.
#pragma once

#include <string>

namespace platform {

class Connectivity {
public:
    virtual ~Connectivity() = default;
    virtual bool IsOnline() const = 0;
};

// On line when a route leads out through a network interface that is up: an IPv4 route of
// /proc/net/route, or an IPv6 route of /proc/net/ipv6_route other than link-local and
// multicast ones, through an interface other than loopback whose operstate is "up" (or
// "unknown", as some drivers report a working link).
class RouteConnectivity : public Connectivity {
public:
    // root: the folder that holds proc/ and sys/ ("/" on a running system; a test tree).
    explicit RouteConnectivity(std::string root = "/");
    bool IsOnline() const override;

private:
    bool InterfaceUp(const std::string& name) const;
    bool HasIpv4Route() const;
    bool HasIpv6Route() const;

    std::string root_;
};

// A fixed answer.
class FixedConnectivity : public Connectivity {
public:
    explicit FixedConnectivity(bool online) : online_(online) {}
    bool IsOnline() const override { return online_; }
    void Set(bool online) { online_ = online; }

private:
    bool online_;
};

}  // namespace platform
