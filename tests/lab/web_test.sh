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

# The adapter passes large bodies both ways, unchanged.
head -c 300000 /dev/urandom | tee "$SCRATCH/large" | put /tmp/qm_report.tar.gz
fetch "${session[@]}" "$BASE/quelmar/basis/bericht?download" | cmp - "$SCRATCH/large"
expect_match "$(fetch "${session[@]}" --form "opensslfile=@$SCRATCH/large" \
  "$BASE/quelmar/mig_openvpn/zertifikat?upload")" 'too large'

# The browser's first language among those installed holds for the menu and the page.
german=$(fetch --header 'Accept-Language: fr, de-CH;q=0.9, en;q=0.8' "$BASE/quelmar/status/overview")
for text in '>Zusammenfassung<' '>Tunnel-Server<' '>Basis<' 'Laufzeit:' 'Arbeitsspeicher: [0-9]+ MB'; do
  expect_match "$german" "$text"
done
expect_match "$(fetch --header 'Accept-Language: en, de' "$BASE/quelmar/status/overview")" '>Report<'

on_node uci set uhttpd.main.redirect_https=1
on_node uci commit uhttpd
on_node reload_config
expect_eq "$(target_of 'http://172.16.0.1/cgi-bin/luci?a=b')" "$BASE?a=b"

fetch "${session[@]}" "$BASE/admin/logout"
expect_eq "$(status_of "${session[@]}" "$BASE/quelmar/basis/bericht")" 403
