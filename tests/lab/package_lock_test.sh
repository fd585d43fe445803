#!/usr/bin/env bash
# The package manager refuses every run while another holds its lock; the node's own queries wait
# for that run, in real time, as they would for an installation.
. "$(dirname "$0")/harness.sh"

REPORT_PART=/usr/lib/quelmar/reports/system
TRIES=/tmp/opkg-tries RELEASE=/tmp/opkg-release

# hold_package_manager: holds the lock as a running installation does, until a run of the node's
# has found it taken, so that only a run that tries again can have its answer.
hold_package_manager() {
  node_sh ": >$TRIES; rm -f $RELEASE; mkfifo $RELEASE; mkdir -p /var/lock
    flock /var/lock/opkg.lock sh -c 'read -r _ <$RELEASE' </dev/null >/dev/null 2>&1 &"
  # shellcheck disable=SC2016
  eventually prints 'status 255' node_sh 'opkg status base-files >/dev/null 2>&1 || echo "status $?"'
}

# probed SCRIPT: runs shell text on the node, with each run of the package manager noted.
probed() { node_sh "PATH=/tmp/probe:\$PATH; $1"; }

# expect_waited: the last run found the lock taken, tried again and got through.
expect_waited() { expect_eq "$(on_node cat "$TRIES")" $'255\n0'; }

QM_LAB_CLOCK=real boot servers
on_node opkg-qmx update >/dev/null
# The first run that finds the lock taken ends the installation that holds it.
put /tmp/probe/opkg 755 <<END
#!/bin/sh
/bin/opkg "\$@"
status=\$?
echo "\$status" >>$TRIES
[ "\$status" != 255 ] || ! mv $RELEASE $RELEASE.taken 2>/dev/null || echo >$RELEASE.taken
exit "\$status"
END

step "Another run fails at once, a query too"
hold_package_manager
expect_eq "$(node_sh 'opkg list-installed 2>&1 || echo "status $?"')" \
  $'opkg_conf_load: Could not lock /var/lock/opkg.lock: Resource temporarily unavailable\nstatus 255'

step "A status dump and a report made meanwhile wait, and have their package fields"
probed qm-update-status-dump
expect_waited
expect_match "$(on_node cat /tmp/database.json)" '"sys_os_arc":"mipsel_24kc".*"qm_core_ver":"[0-9]'
hold_package_manager
probed "mkdir -p /tmp/part; cd /tmp/part; $REPORT_PART"
expect_waited
expect_match "$(on_node cat /tmp/part/opkg_installed.txt)" '^qm-core - '

step "So does the repository's listing"
hold_package_manager
expect_match "$(probed 'opkg-qmx list')" '^qm-core - '
expect_waited
expect_not log_has 'stayed busy'
