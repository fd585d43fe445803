# shellcheck shell=bash disable=SC2034
# What the long runs share: a node that has joined the network, its passing time, and what must hold
# after any fault.
. "$(dirname "${BASH_SOURCE[0]}")/../lab/harness.sh"
. "$PROJECT_DIR/tests/lab/tunnel.sh"

export QM_LAB_ETC_SIZE=4m
PATIENCE_SECONDS=300
KEYS=/etc/openvpn/quelmar_user/qm_aps
NODE_ID=7.42
OWN_GATEWAY=gw_openvpn_192_168_0_99_1600_udp
CLOCK_SHIFT=$NODE_ROOT/lab/clock-shift
# The longest that anything may hold the node up is the hour until a gateway is tested again.
RECOVERY_LIMIT_MINUTES=90

call() { on_node qm-function "$@"; }
live() { on_node /lab/live "$1"; }

has_working_tunnel() { [ -n "$(call get_active_mig_connections)" ] && reaches_internet client; }

# Nothing but the crontab may help. A handshake takes real time, which the node's minutes skip.
await_tunnel() {
  local minutes=0
  until wait_for 2 has_working_tunnel; do
    ((minutes < RECOVERY_LIMIT_MINUTES)) || fail "no tunnel after $minutes minutes"
    live 5
    minutes=$((minutes + 5))
  done
  echo "    a working tunnel after $minutes minutes"
}

# What the operator has given the node, and could only restore on the roof.
belongings() {
  node_sh "uci get qm-core.settings.qm_id; uci get qm-core.modules.enabled; md5sum $KEYS.key $KEYS.crt
    cd /etc/qm-services.d; grep -E '^(offset|disabled|source) ' $GATEWAY2 $OWN_GATEWAY"
}

expect_belongings() { expect_eq "$(belongings)" "$BELONGINGS"; }

expect_recovery() {
  await_tunnel
  expect_belongings
}

# boot_joined_node: leaves it with a tunnel, an id and gateway choices of its operator.
boot_joined_node() {
  local tool
  for tool in "$PROJECT_DIR"/tests/endurance/node/*; do put "/lab/${tool##*/}" 755 <"$tool"; done
  put /lab/clock-shift <<<0
  boot client neighbour gateway1 gateway2 servers
  call set_quelmar_id "$NODE_ID"
  live 10
  call notify_service manual gw openvpn 192.168.0.99 1600 udp / '' >/dev/null
  call set_service_value "$OWN_GATEWAY" disabled 1
  call set_service_value "$GATEWAY2" offset 3
  BELONGINGS=$(belongings)
  expect_match "$BELONGINGS" "^$NODE_ID$"
  await_tunnel
}

has_ended() { ! kill -0 "$1" 2>/dev/null; }

# daemon_pid SERVICE
daemon_pid() { node_sh "cat /var/run/daemons/$1/*.pid"; }

# Forces the node to make a new tunnel.
kill_tunnel() { on_node killall -q -KILL openvpn || true; }

# live_until_before_hourly_jobs MINUTES
live_until_before_hourly_jobs() {
  local hourly now
  hourly=$(on_node grep -F cron.hourly /etc/crontabs/root | cut -d ' ' -f 1)
  now=$(((EPOCHSECONDS + $(<"$CLOCK_SHIFT")) / 60))
  live $(((hourly - $1 - now % 60 + 120) % 60))
}

# The node's command lines, without the lab's own keeper of the uptime.
processes() { on_node ps -o args | grep -Ev '^(ps |usleep |flock 9|\{advance\}|\[(advance|flock|usleep)\])' | sort; }
