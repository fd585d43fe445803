# shellcheck shell=bash
# The service registry in a large mesh.
. "$(dirname "$0")/../budgets.sh"
boot
on_node /etc/init.d/olsrd stop

# mesh SERVICES ROUTES: a fifth of the services are gateways, and a few serve DNS and NTP.
mesh() {
  local address='function address(n) { return "192.168." int(n / 250) + 1 "." n % 250 + 1 }'
  awk -v count="$1" "$address"' BEGIN {
    for (n = 0; n < count; n++) {
      if (n % 5 == 0) form = "openvpn://%s:1600|udp|gw upload:293 download:11786 public_host:gw"
      else if (n % 100 == 1) form = "dns://%s:53|udp|dns"
      else if (n % 100 == 2) form = "ntp://%s:123|udp|ntp"
      else form = "http://%s:80/status|tcp|web"
      printf form "\t\t#%s\n", address(n * 4), address(n * 4)
    } }' | put /var/run/services_olsr
  awk -v count="$2" "$address"' BEGIN {
    for (n = 0; n < count; n++)
      printf "%s\t192.168.1.1\t%d\t%.3f\teth2\t\n", address(n), n % 9 + 1, n * 37 % 1000 / 83 + 1
    }' | put /tmp/olsr_routes.cache
  on_node qm-function update_olsr_services
  expect_eq "$(on_node qm-function get_services | wc -l)" "$1"
}

# Time passes between two intakes, so that each has to stamp every record anew.
REPEATED_INTAKE=(-b '/lab/advance 60' qm-function update_olsr_services)

mesh 500 2000
touch "$SCRATCH/before"
floors "a repeated intake of 500 services" 100 -r 21 "${REPEATED_INTAKE[@]}"
small_floors=$(quotient "$TIME_US" "$REFERENCE_US")
peak_memory 10
at_most "  its writes below /etc" "$(find "$NODE_ROOT/etc" -newer "$SCRATCH/before" | wc -l)" 0 files

node_sh 'qm-function get_services >/tmp/names'
floors "sort_services_by_priority of 500" 15 -r 31 -i /tmp/names \
  qm-function sort_services_by_priority
peak_memory 10

mesh 5000 20000
measure -r 7 "${REPEATED_INTAKE[@]}" --versus /lab/floor
at_most "an intake of ten times the input" \
  "$(quotient "$TIME_US / $REFERENCE_US" "$small_floors")" 12 times
