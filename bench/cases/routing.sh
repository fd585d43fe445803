# shellcheck shell=bash
# The route cache and the neighbour list in a mesh of 50 links and 5,000 routes.
. "$(dirname "$0")/../budgets.sh"

awk 'BEGIN {
  for (n = 1; n <= 50; n++) print "link wlan0 192.168.1." n
  for (n = 0; n < 4950; n++)
    print "route", "192.168." 100 + int(n / 250) "." 1 + n % 250, "192.168.1." 1 + n % 50, 3, 4.25
}' | put /etc/topology/large
boot

floors "update_olsr_route_cache, 5,000 routes" 10 qm-function update_olsr_route_cache
expect_eq "$(on_node grep -c . /tmp/olsr_routes.cache)" 5000
floors "get_olsr_neighbours, 50 links and 5,000 routes" 10 qm-function get_olsr_neighbours
expect_eq "$(on_node qm-function get_olsr_neighbours | grep -c ' 100$')" 50
