#!/usr/bin/env bash
# Runs a command inside a fresh, isolated network namespace. Nothing sent inside it can reach
# the machine's own network: the namespace starts with a loopback device only.
#
#   netns-run.sh [--addr 127.0.0.N]... [--topology twolan] [--netem SPEC] -- command [args...]
#
#   --addr       extra loopback addresses (more hosts on one machine)
#   --topology   twolan: the command's namespace is a PC with two interfaces on two LANs
#                (br0 192.168.10.0/24 via pc0 = 192.168.10.2, br1 192.168.20.0/24 via pc1 = 192.168.20.2);
#                camera namespaces cam1 (192.168.10.50 on LAN 1), cam2 (192.168.20.50 on LAN 2) and
#                camf (10.77.0.9/24, a foreign subnet, on LAN 1). Run commands in them with
#                "ip netns exec camN ...".
#   --netem      a tc netem specification applied to loopback (for example "loss 10% reorder 25% delay 5ms")
#
# Loopback is up with multicast on and 224.0.0.0/4 routed to it; VELMORA_NETNS=1 is exported.
set -euo pipefail

if [[ "${VELMORA_NETNS_INSIDE:-}" != "1" ]]; then
  export VELMORA_NETNS_INSIDE=1
  exec unshare --net --mount --map-root-user --kill-child -- "$0" "$@"
fi
unset VELMORA_NETNS_INSIDE

addrs=()
topology=""
netem=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --addr) addrs+=("$2"); shift 2 ;;
    --topology) topology="$2"; shift 2 ;;
    --netem) netem="$2"; shift 2 ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--addr A]... [--topology twolan] [--netem SPEC] -- command" >&2; exit 2; }

ip link set lo up
ip link set lo multicast on
ip route add 224.0.0.0/4 dev lo
for a in "${addrs[@]}"; do ip addr add "$a/8" dev lo; done
if [[ -n "$netem" ]]; then
  # shellcheck disable=SC2086
  tc qdisc add dev lo root netem $netem
fi

make_netns_dir() {
  mkdir -p /run/netns 2>/dev/null || true
  if [[ -d /run/netns ]]; then mount -t tmpfs none /run/netns; else mount -t tmpfs none /run; mkdir -p /run/netns; fi
}

# add_host NS BRIDGE ADDR/PREFIX: a namespace with one veth on the bridge and multicast routed to it.
add_host() {
  local ns="$1" br="$2" addr="$3"
  ip netns add "$ns"
  ip link add "v$ns" type veth peer name "b$ns"
  ip link set "v$ns" netns "$ns"
  ip link set "b$ns" master "$br" up
  ip netns exec "$ns" ip link set lo up
  ip netns exec "$ns" ip addr add "$addr" dev "v$ns"
  ip netns exec "$ns" ip link set "v$ns" up multicast on
  ip netns exec "$ns" ip route add 224.0.0.0/4 dev "v$ns"
}

case "$topology" in
  "") ;;
  twolan)
    make_netns_dir
    for i in 0 1; do
      ip link add "br$i" type bridge mcast_snooping 0
      ip link set "br$i" up
      ip link add "pc$i" type veth peer name "pcb$i"
      ip link set "pcb$i" master "br$i" up
      ip addr add "192.168.$((10 + 10 * i)).2/24" dev "pc$i"
      ip link set "pc$i" up multicast on
    done
    add_host cam1 br0 192.168.10.50/24
    add_host cam2 br1 192.168.20.50/24
    add_host camf br0 10.77.0.9/24
    ;;
  *) echo "unknown topology: $topology" >&2; exit 2 ;;
esac

export VELMORA_NETNS=1
exec "$@"
