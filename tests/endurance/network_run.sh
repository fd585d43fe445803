#!/usr/bin/env bash
# The mesh link breaks, a gateway falls silent, and the servers answer slowly, partly and wrongly.
. "$(dirname "$0")/endurance.sh"

MESH_HOSTS='neighbour gateway1 gateway2 dns servers'
ANSWER=$SCRATCH/answer
BAIT=$'gw\topenvpn\t192.168.0.66\t1600\tudp\t1'

set_links() {
  local host
  for host in $MESH_HOSTS; do on "$host" ip link set eth0 "$1"; done
}

lose_mesh() {
  set_links down
  node_sh 'mkdir -p /lab/topology; mv /etc/topology/* /lab/topology/'
  eventually prints '' call get_active_mig_connections
}

regain_mesh() {
  set_links up
  node_sh 'mv /lab/topology/* /etc/topology/'
}

# impersonate CERTIFICATE PORT: the script $ANSWER takes the place of the servers that have it.
impersonate() {
  on servers setsid --fork socat \
    "OPENSSL-LISTEN:$2,fork,verify=0,cert=$CA_DIR/$1.crt,key=$CA_DIR/$1.key" "EXEC:bash $ANSWER" \
    </dev/null &>/dev/null
  on servers iptables-legacy -t nat -I PREROUTING -p tcp --dport 443 -j REDIRECT --to-ports "$2"
}

# answer SCRIPT: in it, "begin STATUS LENGTH" sends the headers. It may hang while "is_current".
answer() {
  cat >"$ANSWER.new" <<END
begin() { printf 'HTTP/1.1 %s\r\nContent-Length: %s\r\nConnection: close\r\n\r\n' "\$@"; }
is_current() { [ "$ANSWER" -ef /proc/\$\$/fd/255 ]; }
while read -r line && [ \${#line} -gt 1 ]; do :; done
echo >>"$ANSWER.requests"
$1
END
  mv "$ANSWER.new" "$ANSWER"
  : >"$ANSWER.requests"
}

was_asked() { [ -s "$ANSWER.requests" ]; }

downloads() { node_sh 'cd /etc; md5sum qm-services.d/* ssl/certs/quelmar-ca/*.r0*'; }

# expect_no_harm COMMAND...: from any of the bad answers.
expect_no_harm() {
  local before script
  before=$(downloads)
  for script in \
    "begin '200 OK' 9999; echo '$BAIT'" \
    "begin '500 Broken' $((${#BAIT} + 1)); echo '$BAIT'" \
    "begin '200 OK' 20000; head -c 20000 /dev/urandom" \
    "begin '200 OK' 38; echo '<html><h1>Please log in.</h1> </html>'" \
    "begin '200 OK' 400; head -c 400 '$CA_DIR/quelmar-root.crl'" \
    "begin '200 OK' 0" \
    "echo '$BAIT'"; do
    answer "$script"
    on_node "$@" </dev/null 2>/dev/null
    expect was_asked
    expect_eq "$(downloads)" "$before"
  done
}

boot_joined_node
live 10

step "The service list comes partly or wrongly"
impersonate network-web 8443
expect_no_harm qm-function update_trusted_services_list

step "The service list comes too slowly"
answer "begin '200 OK' 99999; while echo '$BAIT'; do sleep 1; done"
call update_trusted_services_list 2>/dev/null
expect_no_match "$(call get_services)" 192_168_0_66
expect_eq "$(on_node find /tmp -name 'qm-download.*')" ''

step "The revocation lists come partly or wrongly"
impersonate public-web 8444
expect_no_harm qm_certificates_update

step "The revocation lists never come, and hold up the queue past the hourly jobs"
live_until_before_hourly_jobs 20
answer 'while is_current; do sleep 1; done'
lab tick daily &
daily=$!
eventually was_asked
tunnel=$(daemon_pid openvpn)
live 40
expect_eq "$(daemon_pid openvpn)" "$tunnel"
expect_belongings
answer ''
wait $daily
on servers iptables-legacy -t nat -F
expect_recovery

step "The gateway falls silent"
on gateway1 kill -STOP "$(<"$LAB_DIR/hosts/gateway1/openvpn.pid")"
expect_recovery
expect tunnel_leads_to "$GATEWAY2"
on gateway1 kill -CONT "$(<"$LAB_DIR/hosts/gateway1/openvpn.pid")"

step "The mesh is gone for 5 minutes"
lose_mesh
live 5
regain_mesh
expect_recovery

step "The mesh is gone until its services have expired"
lose_mesh
# Living through it would take long, as each test of a gateway waits in real time.
lab advance 1920
lab tick hourly
expect_eq "$(call get_services gw)" "$OWN_GATEWAY"
regain_mesh
await_tunnel
# The choices for an announced gateway expire with it.
call set_service_value "$GATEWAY2" offset 3
expect_belongings
