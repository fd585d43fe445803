# shellcheck shell=dash
# What the init scripts of the routing daemons share.
# shellcheck source=network.sh
. /lib/functions/network.sh
# shellcheck source=service.sh
. /lib/functions/service.sh

# devices_of NAME...: the device of each logical network that is up; any other name is a device's
# own. A network that is down has no device for the daemons, even where its configuration names one.
devices_of() {
  local name device
  for name; do
    if ! uci -q get "network.$name" >/dev/null; then
      echo "$name"
    elif network_get_device device "$name"; then
      echo "$device"
    fi
  done
}

# wait_until_ready PROGRAM PID_FILE: false if the daemon has ended instead.
wait_until_ready() {
  SERVICE_PID_FILE=$2
  wait_until is_ready_or_gone "$1" && daemon_is_running
}

is_ready_or_gone() { service_check "$1" || ! daemon_is_running; }
