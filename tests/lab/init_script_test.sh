#!/usr/bin/env bash
# The init script queues every boot part as a task of its own at boot, and nothing when started.
. "$(dirname "$0")/harness.sh"

# The tasks that name a boot part, in byte order.
queued_boot_parts() {
  on_node sh -c 'cat /var/run/qm-scheduling.d/* 2>/dev/null' | grep '^/usr/lib/quelmar/boot/' | sort
}

boot
expect on_node test -x /etc/rc.d/S99qm-core
expect on_node test -x /etc/rc.d/K2qm-core
parts=$(on_node sh -c 'ls /usr/lib/quelmar/boot' | sed 's|^|/usr/lib/quelmar/boot/|')
expect_match "$parts" '/00_qm-migrations$'
expect_eq "$(queued_boot_parts)" "$parts"

on_node rm -r /var/run/qm-scheduling.d
on_node /etc/init.d/qm-core start
on_node /etc/init.d/qm-core stop
expect_eq "$(queued_boot_parts)" ""
on_node /etc/init.d/qm-core boot
expect_eq "$(queued_boot_parts)" "$parts"
