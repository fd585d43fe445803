# shellcheck shell=sh
# The service check, for daemons that write their own PID file.

# service_check EXECUTABLE: true if the process named by $SERVICE_PID_FILE runs that executable.
service_check() {
  [ -x "$1" ] && start-stop-daemon -K -t -q -p "${SERVICE_PID_FILE:-/var/run/${1##*/}.pid}" -x "$1"
}
