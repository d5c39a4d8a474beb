// A non-blocking TCP connection to a loopback port from a chosen source address, as another host
// would make it: an IPv4 source of the loopback net (127.0.x.y) reaches 127.0.0.1, an IPv6 source
// reaches ::1 (sources other than ::1 need a network of the test's own, see
// scripts/own_network.sh). Shared by the servers' abuse tests and their benchmarks; header-only,
// so the benchmarks need no test library.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

namespace testing_support {

// The socket, connecting (or connected), or -1. The local port is picked at connect time, so a
// source address used over and over does not run out of ports.
inline int ConnectFromSource(const std::string& source, uint16_t port) {
    const bool v6 = source.find(':') != std::string::npos;
    const int fd = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
    int made = -1;
    if (v6) {
        sockaddr_in6 from{};
        from.sin6_family = AF_INET6;
        sockaddr_in6 to{};
        to.sin6_family = AF_INET6;
        to.sin6_port = htons(port);
        to.sin6_addr = in6addr_loopback;
        if (::inet_pton(AF_INET6, source.c_str(), &from.sin6_addr) == 1 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
            made = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    } else {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) == 1 &&
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) == 0) {
            made = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to);
        }
    }
    if (made != 0 && errno != EINPROGRESS) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline std::string LoopbackSource(int n) {
    return "127.0.0." + std::to_string(n);
}

// The nth of many IPv4 sources: 127.0.1.1, 127.0.1.2, ... (n from 0; up to 64,000 of them).
inline std::string ManyLoopbackSource(int n) {
    return "127.0." + std::to_string(1 + n / 250) + "." + std::to_string(1 + n % 250);
}

// An IPv6 source in a /64 of its own (prefix n), or the nth address of one shared /64.
inline std::string OwnPrefixSource(int prefix, int n = 1) {
    char text[64];
    std::snprintf(text, sizeof text, "2001:db8:0:%x::%x", prefix, n);
    return text;
}

}  // namespace testing_support
