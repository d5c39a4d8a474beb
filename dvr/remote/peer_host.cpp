#include "dvr/remote/peer_host.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

namespace dvr {

std::string PeerHost(const std::string& address) {
    in6_addr bytes{};
    // Qt writes a scope after '%' for link-local addresses; the prefix does not depend on it.
    const std::string plain = address.substr(0, address.find('%'));
    if (::inet_pton(AF_INET6, plain.c_str(), &bytes) != 1) {
        return address;
    }
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&bytes)) {  // an IPv4 peer seen through an IPv6 socket
        return ::inet_ntop(AF_INET, bytes.s6_addr + 12, text, sizeof text) ? text : address;
    }
    std::memset(bytes.s6_addr + 8, 0, 8);
    if (::inet_ntop(AF_INET6, &bytes, text, sizeof text) == nullptr) {
        return address;
    }
    return std::string(text) + "/64";
}

}  // namespace dvr
