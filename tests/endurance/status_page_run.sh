#!/usr/bin/env bash
# Anyone in the mesh may load the status page, and many may at once.
. "$(dirname "$0")/endurance.sh"

CLIENTS=8
LOAD_SECONDS=60
STATUS=https://172.16.0.1/cgi-bin/luci/quelmar/status

fetch() { on client curl --silent --show-error --fail --fail-early --insecure --max-time 120 "$@"; }

# The page with its fragments. Uptime, load and counters change from one time to the next.
load_page() { fetch "$STATUS/{overview,$fragments}" | tr -d '0-9'; }

keep_loading() {
  local end=$((SECONDS + LOAD_SECONDS)) page
  while ((SECONDS < end)); do
    page=$(load_page)
    diff <(echo "$whole") <(echo "$page") || fail "an answer differs"
    echo >>"$SCRATCH/loads"
  done
}

leftovers() { processes && on_node find /tmp ! -path '/tmp/run/uptime/*' | sort; }

boot_joined_node
live 10
fragments=$(fetch "$STATUS/overview" | sed -n 's/.*data-fragment="\([^"]*\)".*/\1/p' | paste -sd ,)
whole=$(load_page)
expect_match "$whole" '</html>'
expect_match "$fragments" neighbors
before=$(leftovers)

step "$CLIENTS clients load the page for $LOAD_SECONDS s"
clients=()
for ((client = 0; client < CLIENTS; client++)); do
  keep_loading &
  clients+=($!)
done
for client in "${clients[@]}"; do wait "$client"; done
echo "    $(wc -l <"$SCRATCH/loads") loads of the page and its fragments $fragments"
wait_for 30 prints "$before" leftovers || expect_eq "$(leftovers)" "$before"
expect_recovery
