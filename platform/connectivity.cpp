/*
 * Decides whether the host is on line by scanning the kernel's IPv4 and IPv6 route tables under
 * root_ for a usable route, and checking in sysfs that the route's interface is up. Each call
 * rereads the files, so the answer follows route and link changes, and a file that cannot be
 * opened just means no route of that kind.
 */
#include "platform/connectivity.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform {

namespace {
// Route flag bits, as the kernel prints them in hex in both route tables.
constexpr unsigned long kRouteUp = 0x0001;          // RTF_UP
constexpr unsigned long kRouteReject = 0x0200;      // RTF_REJECT: unreachable
constexpr unsigned long kRouteLocal = 0x80000000u;  // RTF_LOCAL: an address of this host

bool ParseHex(const std::string& text, unsigned long& value) {
    try {
        std::size_t used = 0;
        value = std::stoul(text, &used, 16);
        // Text left over makes the field invalid, and stoul throws when there are no digits or the
        // value overflows.
        return used == text.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

RouteConnectivity::RouteConnectivity(std::string root) : root_(std::move(root)) {
    if (root_.empty() || root_.back() != '/') {
        root_ += '/';
    }
}

bool RouteConnectivity::InterfaceUp(const std::string& name) const {
    // Loopback never counts, and a name containing '/' would point at a path outside
    // sys/class/net.
    if (name.empty() || name == "lo" || name.find('/') != std::string::npos) {
        return false;
    }
    std::ifstream in(root_ + "sys/class/net/" + name + "/operstate");
    std::string state;
    if (!(in >> state)) {
        return false;
    }
    return state == "up" || state == "unknown";
}

bool RouteConnectivity::HasIpv4Route() const {
    // Iface Destination Gateway Flags RefCnt Use Metric Mask MTU Window IRTT, after a title line.
    std::ifstream in(root_ + "proc/net/route");
    std::string line;
    // Drops the title line; later lines that do not parse are skipped.
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name, destination, gateway, flagsText;
        unsigned long flags = 0;
        if (!(fields >> name >> destination >> gateway >> flagsText) ||
            !ParseHex(flagsText, flags)) {
            continue;
        }
        // Flags 0003 (up, via a gateway) pass; flags 0201 are up but rejected, so the line is
        // skipped.
        if ((flags & kRouteUp) != 0 && (flags & kRouteReject) == 0 && InterfaceUp(name)) {
            return true;
        }
    }
    return false;
}

bool RouteConnectivity::HasIpv6Route() const {
    // Destination, prefix length, source, source prefix, next hop, metric, references, use,
    // flags, interface.
    std::ifstream in(root_ + "proc/net/ipv6_route");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string destination, prefix, source, sourcePrefix, nextHop, metric, references, use,
            flagsText, name;
        unsigned long flags = 0;
        if (!(fields >> destination >> prefix >> source >> sourcePrefix >> nextHop >> metric >>
              references >> use >> flagsText >> name) ||
            !ParseHex(flagsText, flags) || destination.size() != 32) {
            continue;
        }
        // fe80::/10 fixes the first 10 bits, so the first three hex digits run from fe8 to feb.
        const bool linkLocal =
            destination.compare(0, 3, "fe8") == 0 || destination.compare(0, 3, "fe9") == 0 ||
            destination.compare(0, 3, "fea") == 0 || destination.compare(0, 3, "feb") == 0;
        const bool multicast = destination.compare(0, 2, "ff") == 0;
        if (linkLocal || multicast) {
            continue;
        }
        // Local routes stand for the host's own addresses, which exist on any configured interface
        // even without a way out.
        if ((flags & kRouteUp) != 0 && (flags & (kRouteReject | kRouteLocal)) == 0 &&
            InterfaceUp(name)) {
            return true;
        }
    }
    return false;
}

bool RouteConnectivity::IsOnline() const {
    return HasIpv4Route() || HasIpv6Route();
}

}  // namespace platform
