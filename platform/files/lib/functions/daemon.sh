# shellcheck shell=dash
# Starts and stops the daemons of the init script $SERVICE. Each has its files in
# /var/run/daemons/$SERVICE: NAME.pid, NAME.signature and NAME.out, which takes its output.

PATIENCE_TICKS=500
TICK_MICROSECONDS=10000
declared_daemons=' '

# run_daemon [-n NAME] [-w FILE]... [-e VARIABLE=VALUE]... /PATH/PROGRAM [ARGUMENT...]
# Makes sure that the program, which must stay in the foreground, runs with a clean environment.
# One that runs already is replaced only if its command line or a file watched with -w changed.
run_daemon() {
  local name=main watched='' environment='' option OPTIND=1
  while getopts n:w:e: option; do
    case $option in
      n) name=$OPTARG ;;
      w) watched="$watched $(md5sum "$OPTARG" 2>&1)" ;;
      e) environment="$environment $OPTARG" ;;
      *) return 1 ;;
    esac
  done
  shift $((OPTIND - 1))
  declared_daemons="$declared_daemons$name "
  with_daemon_lock replace_daemon "/var/run/daemons/$SERVICE/$name" "$* $environment $watched" \
    "$environment" "$@"
}

# daemon_is_running [NAME]: without a name, any daemon of the service will do.
daemon_is_running() {
  local file
  for file in "/var/run/daemons/$SERVICE/"${1:-*}.pid; do
    ! names_live_process "$file" || return 0
  done
  return 1
}

# signal_daemon SIGNAL [NAME]
signal_daemon() {
  daemon_is_running "${2:-main}" && kill "-$1" "$(cat "/var/run/daemons/$SERVICE/${2:-main}.pid")"
}

stop_daemons() {
  declared_daemons=' '
  stop_undeclared_daemons
}

stop_undeclared_daemons() {
  local file name
  for file in "/var/run/daemons/$SERVICE/"*.pid; do
    [ -e "$file" ] || continue
    name=${file##*/}
    case $declared_daemons in
      *" ${name%.pid} "*) ;;
      *) with_daemon_lock end_daemon "${file%.pid}" ;;
    esac
  done
}

# wait_until COMMAND...: false if the command has not succeeded within about five seconds.
wait_until() {
  local ticks=0
  until "$@"; do
    [ $((ticks += 1)) -le "$PATIENCE_TICKS" ] || return 1
    usleep "$TICK_MICROSECONDS"
  done
}

with_daemon_lock() {
  mkdir -p "/var/run/daemons/$SERVICE"
  (flock 9 && "$@") 9>"/var/run/daemons/$SERVICE/lock"
}

names_live_process() {
  local pid
  [ -s "$1" ] && read -r pid <"$1" && kill -0 "$pid" 2>/dev/null
}

names_no_process() { ! names_live_process "$1"; }

replace_daemon() {
  local files="$1" signature="$2" environment="$3"
  shift 3
  if names_live_process "$files.pid" && [ "$(cat "$files.signature")" = "$signature" ]; then
    return 0
  fi
  end_daemon "$files"
  printf '%s\n' "$signature" >"$files.signature"
  # shellcheck disable=SC2086 # one word for each variable
  env -i -C / --default-signal PATH="$PATH" $environment setsid "$@" \
    </dev/null >"$files.out" 2>&1 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&- &
  echo $! >"$files.pid"
}

end_daemon() {
  local pid
  if names_live_process "$1.pid" && read -r pid <"$1.pid"; then
    kill "$pid"
    wait_until names_no_process "$1.pid" || kill -KILL "$pid"
  fi
  rm -f "$1.pid" "$1.signature"
}
