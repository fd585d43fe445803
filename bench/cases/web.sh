# shellcheck shell=bash
# What a request costs as one CGI run: the framework, the page program and all that it starts.
. "$(dirname "$0")/../budgets.sh"
. "$PROJECT_DIR/tests/lab/tunnel.sh"
boot gateway1 gateway2
eventually connects_to "$GATEWAY1"

cookie=$(curl --silent --include --data "luci_username=root&luci_password=$(root_password)" \
  "$(<"$LAB_DIR/web-address")cgi-bin/luci/quelmar" | grep -o 'sysauth=[0-9a-f]*')

# request LABEL BUDGET PATH PATTERN: the pattern makes sure that it is no error page that is timed.
request() {
  local cgi=(env "HTTP_COOKIE=$cookie" HTTP_ACCEPT_LANGUAGE=de SCRIPT_NAME=/cgi-bin/luci
    "PATH_INFO=/quelmar/$3" /www/cgi-bin/luci)
  expect_match "$(on_node "${cgi[@]}")" "$4"
  floors "$1" "$2" -r 21 "${cgi[@]}"
  peak_memory 10
}

request "the status overview" 50 status/overview 'CN 39\.127'
request "one gateway's JSON" 15 "mig_openvpn/status/vpn_gateway_info/$GATEWAY1" \
  '"connection_state"'
