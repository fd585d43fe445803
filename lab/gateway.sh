# shellcheck shell=bash
# A gateway: an OpenVPN server in the mesh that leads its clients to the internet.

TUNNEL_ADDRESS=10.1.0.1

# The short keepalive lets a node notice within seconds that its gateway has died.
openvpn_server_config() {
  cat <<END
daemon
cd "$HOST_DIR"
writepid openvpn.pid
log-append log
verb 3
port 1600
dev tun
server ${TUNNEL_ADDRESS%.*}.0 255.255.0.0
ca clients.crt
cert server.crt
key server.key
dh none
remote-cert-tls client
compress lzo
keepalive 2 10
push "dhcp-option DNS $TUNNEL_ADDRESS"
push "dhcp-option NTP $TUNNEL_ADDRESS"
END
}

# start_gateway NUMBER LINK_QUALITY: the number ends its addresses in the mesh and on the internet.
start_gateway() {
  local public_address=198.51.100.$1
  local details="upload:$(($1 * 20)) download:$(($1 * 200)) public_host:gate$1.example.org"
  add_host dns
  add_host internet
  connect eth0 mesh "192.168.0.$1/16"
  connect eth1 internet "$public_address/24"
  in_topology "link wlan0 192.168.0.$1 $2 $2" \
    "service 192.168.0.$1 openvpn://192.168.0.$1:1600|udp|gw $details"
  run sh -c 'echo 1 >/proc/sys/net/ipv4/ip_forward'
  run iptables-legacy -A FORWARD -i eth0 -j REJECT
  run iptables-legacy -t nat -A POSTROUTING -o eth1 -j MASQUERADE

  cat "$CA_DIR"/{vpn-user,root}.crt >"$HOST_DIR/clients.crt"
  cp "$CA_DIR/gateway.crt" "$HOST_DIR/server.crt"
  cp "$CA_DIR/gateway.key" "$HOST_DIR/server.key"
  openvpn_server_config >"$HOST_DIR/openvpn.conf"
  run openvpn --config "$HOST_DIR/openvpn.conf"

  time_server
  # This name tells which gateway has answered.
  name_server --server="$DNS_ADDRESS" \
    --host-record="gateway.$(site_value OUTSIDE_DOMAIN),$public_address"
}
