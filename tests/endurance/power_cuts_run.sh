#!/usr/bin/env bash
# Each writer of the flash is killed at every one of its changes in turn.
. "$(dirname "$0")/endurance.sh"

# At the other moments it is enough to drop what the writer had in RAM.
REBOOT_EVERY=5
WRITTEN='config qm-services.d openvpn crontabs'
KILLED_STATUS=137

save_flash() { node_sh "cd /etc; tar -cf /lab/$1.tar $WRITTEN"; }

restore_flash() { node_sh "cd /etc; rm -rf $WRITTEN /tmp/.uci/*; tar -xf /lab/$1.tar"; }

# is_cut_short MOMENT SCRIPT
is_cut_short() {
  local status=0
  # shellcheck disable=SC2016
  on_node sh -c 'rm -f /tmp/flash-changes
    POWER_CUT_AT=$1 LD_PRELOAD=/lab/power_cut.so setsid /bin/sh -c "$2" >/dev/null
    exit $?' cut "$1" "$2" 2>"$SCRATCH/errors" || status=$?
  [[ $status =~ ^(0|$KILLED_STATUS)$ ]] || fail "status $status from $2: $(<"$SCRATCH/errors")"
  [ "$status" = $KILLED_STATUS ]
}

# cut_short SCRIPT OUTCOME: a second attempt must lead to the same OUTCOME, a function's output, as
# an undisturbed one, and must leave no draft of ours.
cut_short() {
  local script=$1 outcome=$2 moment=0 wanted
  save_flash before
  node_sh "$script" >/dev/null
  wanted=$($outcome)
  while restore_flash before && is_cut_short $((++moment)) "$script"; do
    expect_belongings
    if ((moment % REBOOT_EVERY == 2)); then
      save_flash cut
      lab reboot --hard
      expect_recovery
      restore_flash cut
    fi
    node_sh "rm -f /tmp/.uci/*; $script" >/dev/null
    expect_eq "$($outcome)" "$wanted"
    expect_eq "$(on_node find /etc ! -path '/etc/config/*' -regex '.*\.\(new\|draft\)')" ''
  done
  expect test $moment -gt 2
  echo "    cut at $((moment - 1)) moments"
  restore_flash joined
}

records() { node_sh 'grep -r . /etc/qm-services.d | grep -v _dependency | sort'; }

an_intake() {
  # The operator's gateway is rewritten too, as it gets another source.
  put /lab/announcements <<END
openvpn://192.168.0.247:1600|udp|gw #192.168.0.247
openvpn://192.168.1.6:1600|udp|gw #192.168.1.6
dns://192.168.0.248:53|udp|dns #192.168.0.248
ntp://192.168.0.248:123|udp|ntp #192.168.0.248
END
  call set_service_value "$GATEWAY2" path /old
  cut_short 'cp /lab/announcements /var/run/services_olsr; qm-function update_olsr_services' records
}

# One line for each section. Their order depends on which hook came first, and means nothing; so
# does the order of a section's options, since an option set again moves to the end at the commit.
# The items of one list keep their order.
settings() {
  node_sh 'uci commit; uci export' |
    awk '/^package/ { package = $2 } /^(package|config)/ { printf "\n%s", package } { printf " %s", $0 }' |
    while IFS=$'\t' read -r -a parts; do
      printf '%s' "${parts[0]-}"
      ((${#parts[@]} < 2)) || printf '\t%s\n' "${parts[@]:1}" | sort -s -k2,2 | tr -d '\n'
      echo
    done | sort
  node_sh 'cat /etc/crontabs/root'
}

a_migration() {
  on_node sed -i "s/'qm_mesh'/'quelmar'/; s/^\(.option \(name\|src\|dest\)\) 'lan'/\1 'local'/" \
    /etc/config/firewall
  on_node uci batch >/dev/null <<END
delete firewall.@zone[2].network
set firewall.@zone[2].network='qm_wifi_0 qm_eth_0 qm_eth_1'
add firewall include
set firewall.@include[-1].path=/etc/firewall.quelmar
set firewall.@forwarding[0].mtu_fix=1
set network.qm_vpn.ifname=tun0
set network.qm_tap0=interface
set openvpn.quelmar_user=openvpn
set openvpn.quelmar_user.comp_lzo=1
set qm-core.defaults=defaults
commit
END
  node_sh "printf '0 4 * * *\trun-parts /etc/cron.daily\n' >>/etc/crontabs/root"
  cut_short /usr/lib/quelmar/boot/00_qm-migrations settings
}

fingerprint() { call get_ssl_object_hash "$KEYS.$1" "$2"; }
certificate() { on_node cat "$KEYS.crt"; }

request_fits_key() {
  expect_eq "$(fingerprint csr req)" "$(fingerprint key rsa)"
  on_node stat -c %a "$KEYS.key"
}

# The page changes something only for a request that carries the token of the operator's login.
TOKEN=0f1e2d3c4b5a69788796a5b4c3d2e1f0
CERTIFICATE_PAGE="QM_WEB_SESSION_TOKEN=$TOKEN /usr/lib/quelmar/qm-web action_qm_openvpn"

a_key_generation() {
  local form='generate&openssl.organizationName=Jo&openssl.commonName&openssl.EmailAddress=jo@example.org'
  form+="&confirm_overwrite_key_id=$(fingerprint key rsa | tr ' ' +)&token=$TOKEN"
  cut_short "QUERY_STRING='$form' $CERTIFICATE_PAGE" request_fits_key
}

a_certificate_upload() {
  {
    printf -- '--part\r\nContent-Disposition: form-data; name="opensslfile"; filename="a.crt"\r\n\r\n'
    lab sign <"$CA_DIR/node.csr"
    printf -- '\r\n--part--\r\n'
  } | put /lab/upload
  cut_short "QUERY_STRING='upload&token=$TOKEN' CONTENT_TYPE='multipart/form-data; boundary=part' \
    CONTENT_LENGTH=\$(wc -c </lab/upload) $CERTIFICATE_PAGE </lab/upload" certificate
}

put /lab/power_cut.so <"$BUILD_DIR/tests/endurance/libpower_cut.so"
boot_joined_node
save_flash joined
for writer in a_key_generation a_certificate_upload an_intake a_migration; do
  step "The power fails during ${writer//_/ }"
  $writer
done
lab reboot --hard
expect_recovery
