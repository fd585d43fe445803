# shellcheck shell=bash
# The mesh's name server. It is one of the node's fallback servers, so it needs no announcement.
connect eth0 mesh "$DNS_ADDRESS/16"
in_topology "link wlan0 $DNS_ADDRESS"
{
  for name in $(network_server_names) $(public_server_names) $(site_value DNS_SERVICE_REFERENCE); do
    echo "$SERVERS_ADDRESS $name"
  done
  echo "$DNS_ADDRESS $(site_value PUBLIC_NAME_SERVER) dns.$(site_value INTERN_DNS_DOMAIN)"
  echo "$(site_value DEFAULT_ROUTE_PROBE) $(site_value OUTSIDE_DOMAIN)"
} >"$HOST_DIR/hosts"
name_server --addn-hosts="$HOST_DIR/hosts" --local=/#/
time_server
