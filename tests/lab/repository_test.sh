#!/usr/bin/env bash
# Modules leave and come back through the network's repository, but only from one that is genuine.
. "$(dirname "$0")/harness.sh"

# has_module NAME DAEMON OPERATION FILE...
has_module() {
  # shellcheck disable=SC2016
  on_node sh -ec 'qm-function is_qm_module_installed_and_enabled "$1"; [ -x "/usr/sbin/$2" ]
    qm-function is_function_available "$3"; shift 3; ls "$@" >/dev/null' - "$@"
}

lacks_module() {
  # shellcheck disable=SC2016
  on_node sh -c '! qm-function is_package_installed "$1" && [ ! -e "/usr/sbin/$2" ] &&
    ! qm-function is_function_available "$3" && shift 3 && [ -z "$(ls "$@" 2>/dev/null)" ]' - "$@"
}

OLSR2=(qm-olsr2 olsrd2 get_olsr2_neighbours /usr/lib/quelmar/hooks.d/520-qm-olsr2
  /etc/cron.5mins/olsrd2_check)
OPENVPN=(qm-openvpn openvpn verify_mig_gateways /usr/lib/quelmar/hooks.d/110-qm-openvpn
  /etc/cron.5mins/qm_mig_gateway_check /usr/lib/quelmar/boot/mig_connect_quickly)

boot servers
feed=$(echo "$WWW_DIR"/downloads/openwrt/stable/*/packages/*/quelmar | cut -d ' ' -f 1)
on_node qm-function disable_qm_module qm-olsr2
on_node opkg-qmx remove qm-olsr2 qm-openvpn
expect lacks_module "${OLSR2[@]}"
expect lacks_module "${OPENVPN[@]}"
expect_eq "$(on_node qm-function get_missing_modules)" ""

# A list that was changed after it was signed.
cp -R "$feed" "$SCRATCH/genuine"
gzip -dc "$SCRATCH/genuine/Packages.gz" | sed 's/^Section: .*/Section: forged/' |
  gzip >"$feed/Packages.gz"
expect_match "$(on_node opkg-qmx install qm-olsr2 2>&1)" 'Signature check failed'
expect_not on_node test -e /var/opkg-lists-quelmar/qm_quelmar
expect lacks_module "${OLSR2[@]}"

# A genuine list that offers a package for another machine.
gzip -dc "$SCRATCH/genuine/Packages.gz" |
  sed 's/^Package: qm-olsr2$/Package: qm-other/; s/^Architecture: .*/Architecture: mips_4k/' |
  tee "$SCRATCH/Packages" | gzip >"$feed/Packages.gz"
. "$PROJECT_DIR/lab/secrets.sh"
signify-openbsd -S -s "$SECRETS_DIR/packages.sec" -m "$SCRATCH/Packages" -x "$feed/Packages.sig"
expect_match "$(on_node opkg-qmx install qm-other 2>&1)" \
  '^Package qm-other version [^ ]+ has no valid architecture, ignoring\.$'
expect_not on_node qm-function is_package_installed qm-other
cp "$SCRATCH/genuine/Packages.sig" "$feed/"

# A package that is not the one in the list.
cp "$SCRATCH/genuine/Packages.gz" "$feed/"
cp "$feed"/qm-olsr2_*.ipk "$feed"/qm-openvpn_*.ipk
messages=$(on_node opkg-qmx install qm-olsr2 qm-openvpn 2>&1)
expect_match "$messages" 'qm-openvpn sha256sum mismatch'
expect_no_match "$messages" feeds.example.org
expect_not on_node qm-function is_package_installed qm-openvpn
expect has_module "${OLSR2[@]}"
eventually on_node pidof olsrd2

cp "$SCRATCH"/genuine/* "$feed/"
on_node opkg-qmx install qm-openvpn >/dev/null
expect has_module "${OPENVPN[@]}"
expect_eq "$(on_node uci get qm-core.modules.installed)" "qm-openvpn qm-olsr2"
expect_eq "$(on_node ls /etc/uci-defaults)" ""
expect_no_match "$(on_node mount)" /etc/opkg

# The package manager lists every installed package, whatever feed it came from; the repository's
# listing holds only what the repository offers.
expect_match "$(on_node opkg list)" '^base-files - '
listing=$(on_node opkg-qmx list)
expect_match "$listing" '^qm-core - '
expect_no_match "$listing" '^base-files '

# While the platform's feeds are covered, only root may add a feed file of its own.
put /tmp/probe/opkg 755 <<<'#!/bin/sh
case "$*" in *--conf*) stat -c %a /etc/opkg ;; *) exec /bin/opkg "$@" ;; esac'
# shellcheck disable=SC2016
expect_eq "$(node_sh 'PATH=/tmp/probe:$PATH opkg-qmx list')" 755
