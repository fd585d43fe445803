# shellcheck shell=bash
# The public addresses that the node probes. Only a gateway's tunnel leads here.
read -ra addresses < <(for name in DEFAULT_ROUTE_PROBE PUBLIC_IPV4_PROBES PUBLIC_RESOLVERS; do
  site_value "$name"
done | xargs -n 1 | sort -u | xargs)
connect eth0 internet "${addresses[@]/%//24}"
