// The host a peer address stands for, as the servers count places and failures: an IPv4 address
// is a host of its own; an IPv6 address is counted by its /64 prefix, since one host is handed a
// whole /64 and may speak from any address in it.
#pragma once

#include <string>

namespace dvr {

// "2001:db8:0:7::/64" for any address of that prefix; an IPv4 address (or anything that is not
// an IPv6 address) as it stands.
std::string PeerHost(const std::string& address);

}  // namespace dvr
