#!/usr/bin/env bash
# The board has no clock of its own, so its time jumps whenever it first hears a time server.
. "$(dirname "$0")/endurance.sh"

HOUR=3600
DAY=$((24 * HOUR))

set_shift() { printf '%12d\n' "$1" 1<>"$CLOCK_SHIFT"; }

# Daemons usually keep the machine's time: a tunnel would take each skipped minute for silence.
share_clock_with_daemons() { put /etc/ld.so.preload <<<'/lab/libfake_clock.so'; }
leave_daemons_their_clock() { on_node rm /etc/ld.so.preload; }

check_finds_tunnel() { has_working_tunnel || { run_gateway_check && has_working_tunnel; }; }

# The jump meets the tunnel, the cron lock, a running task and waiting ones.
jump() {
  share_clock_with_daemons
  kill_tunnel
  eventually check_finds_tunnel
  leave_daemons_their_clock
  call schedule_task <<<"printf '%12d\n' $(($(<"$CLOCK_SHIFT") + $1)) 1<>/lab/clock-shift"
  lab tick 5mins
}

expect_queue_to_run() {
  call schedule_task <<<'touch /tmp/probe'
  lab tick
  expect on_node rm /tmp/probe
}

boot_joined_node
for seconds in $((400 * DAY)) -$HOUR -$((399 * DAY)); do
  step "The clock jumps by $seconds s"
  jump "$seconds"
  expect_queue_to_run
  eventually check_finds_tunnel
  live 65
  expect_recovery
done

step "The node boots in a year in which no certificate is valid yet, and then learns the time"
true_shift=$(<"$CLOCK_SHIFT")
set_shift -$((3000 * DAY))
share_clock_with_daemons
lab reboot --hard
live 20
eventually log_has 'certificate is not yet valid'
leave_daemons_their_clock
set_shift "$true_shift"
expect_recovery
