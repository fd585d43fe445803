# shellcheck shell=bash
# Powers the node on and off. Its PID namespace lies inside the lab's, so that it sees no process of
# the other hosts.

# Each of the node's devices with its segment.
NODE_PORTS=(eth0:lan eth1:wan eth2:mesh wlan0:mesh)
BOOT_LIMIT_SECONDS=300
SHUTDOWN_LIMIT_SECONDS=30
# The node must not set the machine's clock or load modules into its kernel.
CONFINED=(setpriv --bounding-set "-sys_time,-sys_module")

node_pid() { cat "$LAB_DIR/node.pid" 2>/dev/null; }
node_is_off() { flock -n -s "$LAB_DIR/node.lock" true; }
node_has_booted() { [ -e "/proc/$(node_pid)/root/tmp/run/booted" ]; }
boot_has_ended() { node_has_booted || node_is_off; }

# The start of the command line of every process on the node.
set_node_environment() {
  NODE_ENVIRONMENT=(/usr/bin/env -i --default-signal "PATH=$SEARCH_PATH" HOME=/root
    "TERM=${TERM:-dumb}")
  [ "$QM_LAB_CLOCK" = real ] || NODE_ENVIRONMENT+=(LD_PRELOAD=/lab/libfake_clock.so)
}

# on_node COMMAND...
on_node() {
  ! node_is_off || die "the node is off: run scripts/lab reboot."
  set_node_environment
  "${CONFINED[@]}" nsenter --target "$(node_pid)" --mount --pid --net --uts --ipc --time \
    "${NODE_ENVIRONMENT[@]}" "$@"
}

populate_dev() {
  local device
  mkdir dev/net
  for device in null zero full random urandom tty net/tun; do cp -a "/dev/$device" "dev/$device"; done
  ln -s /proc/self/fd dev/fd
  ln -s fd/0 dev/stdin
  ln -s fd/1 dev/stdout
  ln -s fd/2 dev/stderr
}

# Runs as the first process of the node's new namespaces, and ends up as its init.
become_node() {
  local pid
  read -r pid _ </proc/self/stat
  echo "$pid" >"$LAB_DIR/node.pid"
  mount --rbind "$NODE_ROOT" "$NODE_ROOT"
  cd "$NODE_ROOT" || exit
  mount -t proc proc proc
  mount -t sysfs -o ro sysfs sys
  mount -t tmpfs -o mode=1777 tmpfs tmp
  mount -t tmpfs -o mode=755 tmpfs dev
  populate_dev
  echo node >proc/sys/kernel/hostname
  echo 1 | tee proc/sys/net/ipv4/ip_forward >proc/sys/net/ipv6/conf/all/forwarding
  # The router's kernel shows its firewall no frame that a bridge passes on, only what it routes.
  [ ! -e proc/sys/net/bridge ] || echo 0 |
    tee proc/sys/net/bridge/bridge-nf-call-iptables >proc/sys/net/bridge/bridge-nf-call-ip6tables
  set_node_environment
  pivot_root . root
  /bin/umount -l /root
  exec "${NODE_ENVIRONMENT[@]}" /sbin/init 8>&-
}

# Returns once every init script has run.
start_node() {
  local index uptime
  add_network_namespace node
  for index in "${!NODE_PORTS[@]}"; do
    plug node "${NODE_PORTS[index]%:*}" "${NODE_PORTS[index]#*:}" "02:00:00:00:01:0$index"
  done
  read -r uptime _ </proc/uptime
  (
    flock 8
    setsid --fork nsenter --net=/run/netns/node \
      unshare --mount --pid --uts --ipc --time --boottime "-${uptime%.*}" --fork \
      "${CONFINED[@]}" "$PROJECT_DIR/lab/inside" become_node \
      </dev/null >>"$LAB_DIR/console.log" 2>&1
  ) 8>"$LAB_DIR/node.lock"
  wait_for "$BOOT_LIMIT_SECONDS" boot_has_ended || true
  node_has_booted || die "the node did not boot:"$'\n'"$(cat "$LAB_DIR/console.log")"
}

# stop_node [SIGNAL]: TERM shuts it down in order, KILL cuts the power.
stop_node() {
  local index
  node_is_off || kill "-${1:-TERM}" "$(node_pid)"
  flock -w "$SHUTDOWN_LIMIT_SECONDS" "$LAB_DIR/node.lock" true || kill -KILL "$(node_pid)"
  flock "$LAB_DIR/node.lock" rm -f "$LAB_DIR/node.pid"
  # The kernel removes a namespace's devices only some time after its end.
  for index in "${!NODE_PORTS[@]}"; do
    ip link delete "$(port_name node "${NODE_PORTS[index]%:*}")" 2>/dev/null || true
  done
  [ ! -e /run/netns/node ] || ip netns delete node
}
