# shellcheck shell=bash
# A computer on the node's local network.
connect eth0 lan 172.16.0.2/24
run ip route add default via 172.16.0.1
