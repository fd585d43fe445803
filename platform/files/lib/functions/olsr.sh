# shellcheck shell=dash
# What the init scripts of the routing daemons share.
# shellcheck source=service.sh
. /lib/functions/service.sh

# devices_of NAME...: the device of each logical network; any other name is a device's own.
devices_of() {
  local name
  for name; do
    if ! uci -q get "network.$name" >/dev/null; then
      echo "$name"
    elif [ "$(uci -q get "network.$name.type")" = bridge ]; then
      echo "br-$name"
    elif ! uci -q get "network.$name.ifname" | grep -vx none; then
      ubus call "network.interface.$name" status 2>/dev/null |
        sed -n 's/.*"device": *"\([^"]*\)".*/\1/p'
    fi
  done
}

# wait_until_ready PROGRAM PID_FILE: false if the daemon has ended instead.
wait_until_ready() {
  SERVICE_PID_FILE=$2
  wait_until is_ready_or_gone "$1" && daemon_is_running
}

is_ready_or_gone() { service_check "$1" || ! daemon_is_running; }
