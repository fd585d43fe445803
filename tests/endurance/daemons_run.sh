#!/usr/bin/env bash
# Each daemon dies, and each one hangs.
. "$(dirname "$0")/endurance.sh"

# The node's own jobs bring these back. The others are up to the platform, whose stand-in respawns
# nothing.
WATCHED='olsrd olsrd2 openvpn'
HANG_SECONDS=30

is_watched() { [[ " $WATCHED " == *" $1 "* ]]; }
runs() { on_node "/etc/init.d/$1" running; }

kill_daemon() {
  on_node kill -KILL "$(daemon_pid "$1")"
  kill_tunnel
  live 10
  expect_recovery
  is_watched "$1" || on_node "/etc/init.d/$1" start
  expect runs "$1"
}

# The node's jobs may hang with it, as they do when the system log takes no more. Only olsrd is
# asked whether it still answers, so the others have to wake up.
hang_daemon() {
  local pid life
  pid=$(daemon_pid "$1")
  on_node kill -STOP "$pid"
  [ "$1" = openvpn ] || kill_tunnel
  live 15 &
  life=$!
  [ "$1" = olsrd ] || { wait_for $HANG_SECONDS has_ended $life || true; on_node kill -CONT "$pid"; }
  wait $life
  expect_recovery
  expect runs "$1"
}

boot_joined_node
for service in $(node_sh 'cd /var/run/daemons; ls */*.pid | cut -d / -f 1'); do
  step "$service dies"
  kill_daemon "$service"
  step "$service hangs"
  hang_daemon "$service"
done
expect_match "$(on_node cat /etc/banner)" 'olsrd restart \(empty txtinfo\)'
expect_eq "$(on_node ps -o stat,args | grep '^[TZ]' || true)" ''

step "The task runner dies, and its task holds up the queue past the hourly jobs"
live_until_before_hourly_jobs 20
# shellcheck disable=SC2016
call schedule_task <<<'kill -KILL $PPID'
live 40
expect_belongings
kill_tunnel
expect_recovery
