# shellcheck shell=bash
# The lab's switch and hosts. The switch is the lab's own network namespace, with one bridge for
# each segment; the names of the hosts' namespaces exist only in the lab's private /run.

# plug HOST DEVICE SEGMENT [MAC]: gives the host a device with a cable to the segment.
plug() {
  local host=$1 device=$2 segment=$3 port
  port=$(port_name "$host" "$device")
  [ -e "/sys/class/net/$segment" ] || ip link add "$segment" up type bridge mcast_snooping 0
  ip link add "$port" up master "$segment" type veth \
    peer name "$device" ${4:+address "$4"} netns "$host"
}

# A device's name has at most 15 characters.
port_name() { printf '%s-%s' "$1" "$2" | tail -c 15; }

# on HOST COMMAND...: runs a program of the machine in the host's network.
on() {
  [ -e "/run/netns/$1" ] || die "the lab has no host '$1'."
  ip netns exec "$@"
}

# on_machine COMMAND...: runs it in the machine's network, to offer something on its loopback.
on_machine() { nsenter --net=/run/machine-network "$@"; }

# The functions for the files in hosts/, which concern the host $HOST with its folder $HOST_DIR.

# connect DEVICE SEGMENT [ADDRESS/PREFIX...]
connect() {
  local address
  plug "$HOST" "$1" "$2"
  for address in "${@:3}"; do ip -n "$HOST" address add "$address" dev "$1"; done
  ip -n "$HOST" link set "$1" up
}

# in_topology LINE...: what the node's routing daemons know of this host.
in_topology() {
  mkdir -p "$NODE_ROOT/etc/topology"
  printf '%s\n' "$@" >>"$NODE_ROOT/etc/topology/$HOST"
}

run() { on "$HOST" "$@"; }

# daemon COMMAND...: leaves it running until the lab goes down. Its output goes to the host's log.
daemon() { on "$HOST" setsid --fork "$@" </dev/null >>"$HOST_DIR/log" 2>&1; }

# name_server OPTION...: a dnsmasq that knows nothing of the machine and logs every query.
name_server() {
  daemon dnsmasq --no-daemon --conf-file=/dev/null --no-hosts --no-resolv --log-queries "$@"
}

time_server() { daemon "$BUILD_DIR/stage/platform/usr/sbin/ntpd" -l; }

# add_host NAME: sets the host up from hosts/NAME.sh, unless it exists.
add_host() (
  HOST=$1 HOST_DIR=$LAB_DIR/hosts/$1
  [ ! -e "/run/netns/$HOST" ] || return 0
  [ -f "$PROJECT_DIR/lab/hosts/$HOST.sh" ] || die "there is no lab/hosts/$HOST.sh."
  mkdir -p "$HOST_DIR"
  add_network_namespace "$HOST"
  ip -n "$HOST" link set lo up
  # shellcheck source=/dev/null
  . "$PROJECT_DIR/lab/hosts/$HOST.sh"
)

# IPv6 addresses are usable at once, without the second that the search for duplicates takes.
add_network_namespace() {
  ip netns add "$1"
  on "$1" sh -c 'echo 0 >/proc/sys/net/ipv6/conf/default/accept_dad'
}

start_switch() {
  echo 1 >/proc/sys/net/ipv6/conf/default/disable_ipv6
  ip link set lo up
}
