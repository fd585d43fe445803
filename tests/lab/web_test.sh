#!/usr/bin/env bash
# The web server, the framework and our adapter, as a computer on the local network meets them.
. "$(dirname "$0")/harness.sh"

NODE=https://172.16.0.1
BASE=$NODE/cgi-bin/luci
fetch() { on client curl --silent --insecure --path-as-is --max-time 60 "$@"; }
status_of() { fetch --output /dev/null --write-out '%{http_code}' "$@"; }
target_of() { fetch --output /dev/null --write-out '%{redirect_url}' "$@"; }
log_in() { fetch --include --data "luci_username=root&luci_password=$1" "$2"; }

boot client
expect_eq "$(target_of "$BASE/")" "$BASE/quelmar/status/overview"
expect_match "$(fetch "$BASE/quelmar/status/mig_openvpn")" 'A certificate is required'
expect_match "$(fetch "$BASE/quelmar/status/zugangspunkt")" '^No page is registered at'
expect_eq "$(fetch "$NODE/cgi-bin/zero" | head -c 3000000 | wc -c)" 3000000
expect_eq "$(status_of "$NODE/quelmar-qmdataservice-export.json")" 404
put /tmp/database.json <<<'{}'
expect_eq "$(fetch "$NODE/quelmar-qmdataservice-export.json")" '{}'

# Without a session, no spelling of a path gets past the login.
for path in quelmar quelmar/basis/bericht quelmar/basis/bericht/zeitstempel /quelmar//basis/bericht/ \
  quelmar/status/../basis/bericht quelmar/status/network/%2e%2e/%2e%2e/basis/bericht \
  quelmar/status%2f..%2fbasis/bericht quelmar/%62asis/bericht quelmar/statusx QUELMAR/status \
  quelmar/mig_openvpn/status/vpn_gateway_list quelmar/basis/network/radio0 admin/status/syslog; do
  expect_match "$(fetch --cookie sysauth=../../../proc/uptime "$BASE/$path?generate=1")" luci_password
done
expect_not on_node grep -rq generate_report /var/run/qm-scheduling.d

# The way back from the login drops the query, which another site may have chosen.
expect_no_match "$(log_in '' "$BASE/quelmar")" Set-Cookie
answer=$(log_in "$(root_password)" "$BASE/quelmar/basis/bericht?generate=1")
expect_match "$answer" 'Set-Cookie: sysauth=[0-9a-f]{32};.* HttpOnly; SameSite=Strict'
expect_match "$answer" $'^Location: /cgi-bin/luci/quelmar/basis/bericht\r'
session=(--cookie "$(grep -o 'sysauth=[0-9a-f]*' <<<"$answer")")
expect_eq "$(target_of "${session[@]}" "$BASE/quelmar")" "$BASE/quelmar/status/overview"
expect_eq "$(status_of "${session[@]}" "$BASE/quelmar/mig_openvpn/status")" 404
expect_eq "$(status_of "${session[@]}" --referer https://192.168.1.5/ \
  "$BASE/quelmar/basis/bericht?generate=1")" 403

token=$(fetch "${session[@]}" "$BASE/quelmar/basis/bericht" |
  grep -oP 'name="token" value="\K[0-9a-f]{32}(?=")' | head -n 1)
expect_match "$token" '^[0-9a-f]{32}$'

# The adapter passes large bodies both ways, unchanged.
head -c 300000 /dev/urandom | tee "$SCRATCH/large" | put /tmp/qm_report.tar.gz
fetch "${session[@]}" "$BASE/quelmar/basis/bericht?download&token=$token" | cmp - "$SCRATCH/large"
expect_match "$(fetch "${session[@]}" --form "opensslfile=@$SCRATCH/large" \
  "$BASE/quelmar/mig_openvpn/zertifikat?upload")" 'too large'

# Each request that changes something, as another site would send it with the operator's session:
# without the token, with a wrong one, and as an image, a form or a script; none changes anything.
# A "+" marks those that the same request with the token shows to change something.
openssl req -x509 -newkey rsa:2048 -nodes -keyout /dev/null -subj /CN=stranger -days 1 \
  -out "$SCRATCH/node.crt" 2>/dev/null
GATEWAY=gw_openvpn_192_168_66_1_1600_udp
CHANGES=(
  "+basis/bericht generate=1"
  "+basis/bericht delete=1"
  "+basis/einstellungen save=1 services_sorting=hop"
  "+basis/module save=1 repository_url=custom repository_url_custom=http://192.168.1.9/feed"
  "basis/module install=qm-olsr2"
  "basis/module remove=qm-olsr2"
  "+basis/portweiterleitung wan=Add src_dport=2222 dest_ip=172.16.0.9 dest_port=22"
  "+mig_openvpn/gateways add_service=Add service_host=192.168.66.1 service_port=1600
    service_scheme=openvpn service_protocol=udp service_type=gw service_path=/ service_details="
  "+mig_openvpn/gateways disable_service=$GATEWAY"
  "mig_openvpn/gateways move_service_top=$GATEWAY"
  "+mig_openvpn/gateways delete_service=$GATEWAY"
  "+mig_openvpn/zertifikat generate=true confirm_overwrite_key_id= openssl.commonName=x
    openssl.organizationName=x openssl.EmailAddress=x@example.org"
  "+mig_openvpn/zertifikat upload=true opensslfile=@$SCRATCH/node.crt"
  "mig_openvpn/zertifikat restartvpn=true"
  "basis/network/radio0 new_client_ssid=stranger"
  "basis/network/quelmar_id new_quelmar_id=7"
)
node_state() {
  on_node sh -c 'find /etc /tmp/.uci /tmp/key.file /tmp/qm_report.tar.gz /var/run/qm-scheduling.d \
    /var/log/opkg_quelmar.log /var/log/mig-openvpn-connections.log -type f -exec md5sum {} + \
    2>/dev/null | sort -k 2'
}
# send WAY PAGE FIELD...: the status of the request; "name=@path" uploads a file.
send() {
  local way=$1 url=$BASE/quelmar/$2 field multipart=() urlencoded=()
  shift 2
  for field; do
    if [[ $field == *=@* ]]; then
      multipart+=(--form "$field")
    else
      multipart+=(--form-string "$field")
    fi
    urlencoded+=(--data-urlencode "$field")
  done
  local own=("${session[@]}" --referer "$BASE/quelmar/status/overview" "${multipart[@]}")
  case $way in
    own) status_of "${own[@]}" --form-string "token=$token" "$url" ;;
    missing) status_of "${own[@]}" "$url" ;;
    wrong) status_of "${own[@]}" --form-string "token=$wrong" "$url" ;;
    image) status_of "${session[@]}" --get -H 'Accept: image/webp,*/*' "${urlencoded[@]}" "$url" ;;
    form) status_of "${session[@]}" -H 'Origin: https://example.org' -H 'Accept: text/html' \
      "${urlencoded[@]}" "$url" ;;
    script) status_of "${session[@]}" -H 'Origin: null' -H 'Accept: */*' "${multipart[@]}" "$url" ;;
  esac
}
wrong=$(tr 0-9a-f 1-9a-f0 <<<"$token")
for change in "${CHANGES[@]}"; do
  IFS=$' \n' read -r -d '' -a request <<<"${change#+}" || true
  before=$(node_state)
  for way in missing wrong image form script; do
    expect_eq "$(send "$way" "${request[@]}"):$way" "403:$way"
    [ "$(node_state)" = "$before" ] || fail "$change, sent as $way, changed the node"
  done
  if [[ $change == +* ]]; then
    expect_match "$(send own "${request[@]}")" '^(200|302)$'
    [ "$(node_state)" != "$before" ] || fail "$change changed nothing even with the token"
  fi
done

# The browser's first language among those installed holds for the menu and the page.
german=$(fetch --header 'Accept-Language: fr, de-CH;q=0.9, en;q=0.8' "$BASE/quelmar/status/overview")
for text in '>Zusammenfassung<' '>Tunnel-Server<' '>Basis<' 'Laufzeit:' 'Arbeitsspeicher: [0-9]+ MB'; do
  expect_match "$german" "$text"
done
expect_match "$(fetch --header 'Accept-Language: en, de' "$BASE/quelmar/status/overview")" '>Report<'

on_node uci set uhttpd.main.redirect_https=1
on_node uci commit uhttpd
on_node reload_config
eventually prints "$BASE?a=b" target_of 'http://172.16.0.1/cgi-bin/luci?a=b'

# Each login has a token of its own, and takes no other: not a second login's, nor, after a logout,
# the one that it had before.
token_of() {
  fetch "$@" "$BASE/quelmar/basis/bericht" |
    grep -oP 'name="token" value="\K[0-9a-f]{32}(?=")' | head -n 1
}
# generate TOKEN CURL_OPTION...: the status of a request for a report with that token.
generate() {
  status_of "${@:2}" --referer "$BASE/quelmar/status/overview" \
    "$BASE/quelmar/basis/bericht?generate=1&token=$1"
}
log_in_again() { grep -o 'sysauth=[0-9a-f]*' <<<"$(log_in "$(root_password)" "$BASE/quelmar")"; }
second=(--cookie "$(log_in_again)")
second_token=$(token_of "${second[@]}")
expect_match "$second_token" '^[0-9a-f]{32}$'
[ "$second_token" != "$token" ] || fail "two logins have the same token"
expect_eq "$(generate "$token" "${second[@]}")" 403
expect_eq "$(generate "$second_token" "${session[@]}")" 403
expect_eq "$(generate "$second_token" "${second[@]}")" 200

fetch "${session[@]}" "$BASE/admin/logout"
expect_eq "$(status_of "${session[@]}" "$BASE/quelmar/basis/bericht")" 403
session=(--cookie "$(log_in_again)")
expect_match "$(token_of "${session[@]}")" '^[0-9a-f]{32}$'
[ "$(token_of "${session[@]}")" != "$token" ] || fail "a new login has the token of the last one"
expect_eq "$(generate "$token" "${session[@]}")" 403
