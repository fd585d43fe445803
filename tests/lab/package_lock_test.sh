#!/usr/bin/env bash
# The package manager refuses every run while another holds its lock; the node's own queries wait
# for that run, in real time, as they would for an installation.
. "$(dirname "$0")/harness.sh"

REPORT_PART=/usr/lib/quelmar/reports/system

# hold_package_manager SECONDS: holds the lock as a running installation does.
hold_package_manager() {
  node_sh "mkdir -p /var/lock; flock /var/lock/opkg.lock sleep $1 </dev/null >/dev/null 2>&1 &"
  # shellcheck disable=SC2016
  eventually prints 'status 255' node_sh 'opkg status base-files >/dev/null 2>&1 || echo "status $?"'
}

QM_LAB_CLOCK=real boot servers
on_node opkg-qmx update >/dev/null

step "Another run fails at once, a query too"
hold_package_manager 6
expect_eq "$(node_sh 'opkg list-installed 2>&1 || echo "status $?"')" \
  $'opkg_conf_load: Could not lock /var/lock/opkg.lock: Resource temporarily unavailable\nstatus 255'

step "A status dump and a report made meanwhile have their package fields"
on_node qm-update-status-dump
expect_match "$(on_node cat /tmp/database.json)" '"sys_os_arc":"mipsel_24kc".*"qm_core_ver":"[0-9]'
hold_package_manager 6
node_sh "mkdir -p /tmp/part; cd /tmp/part; $REPORT_PART"
expect_match "$(on_node cat /tmp/part/opkg_installed.txt)" '^qm-core - '

step "So does the repository's listing"
hold_package_manager 4
expect_match "$(on_node opkg-qmx list)" '^qm-core - '
expect_not log_has 'stayed busy'
