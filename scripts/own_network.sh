#!/usr/bin/env bash
# Runs a command in a network of its own (as root): loopback up, and every address of
# 2001:db8::/48 usable as a source, so that a test can speak from many IPv6 hosts (each /64 a
# host) as it speaks from 127.0.x.y. NORVI_OWN_NETWORK=1 tells the tests they have it.
# Usage: scripts/own_network.sh COMMAND [ARGUMENT...]
set -euo pipefail
exec unshare --net -- bash -c '
  set -euo pipefail
  ip link set lo up
  ip -6 route add local 2001:db8::/48 dev lo
  echo 1 >/proc/sys/net/ipv6/ip_nonlocal_bind
  NORVI_OWN_NETWORK=1 exec "$@"' own_network "$@"
