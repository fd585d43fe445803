# shellcheck shell=bash
# Another node of the mesh, which runs both routing protocols and has further nodes behind it.
prefix=$(site_value IP6_PREFIX_PERM)
mac=02:00:00:00:02:05
connect eth0 mesh 192.168.1.5/16 192.168.1.6/16 192.168.1.7/16 fe80::5/64 "$prefix::5/128"
run ip link set eth0 address "$mac"
# The way back to the node, by the link-local address of its radio.
run ip route add "$prefix::/64" via fe80::ff:fe00:103 dev eth0
in_topology "link wlan0 192.168.1.5 0.8 0.7" \
  "route 192.168.1.6 192.168.1.5 2 3.1" \
  "route 192.168.1.7 192.168.1.5 3 4.6" \
  "link6 wlan0 fe80::5 $prefix::5 $mac 24Mbit/s 36Mbit/s 192.168.1.5"
