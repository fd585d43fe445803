# shellcheck shell=bash
# Offers the node's web interface on the machine's loopback. Connections only lead in, and the
# forwarder speaks TLS to the node, which spares the browser the node's self-signed certificate.

USUAL_PORT=8080
LOG=$LAB_DIR/web-forwarder.log

has_reported() { grep -Eqs 'listening on| E ' "$LOG"; }

# forward PORT: port 0 takes any free one.
forward() {
  rm -f "$LOG"
  ENDS='FD:0,shut-down OPENSSL:127.0.0.1:443,verify=0,nodelay' on_machine setsid --fork \
    socat -d -d -lf "$LOG" "TCP4-LISTEN:$1,bind=127.0.0.1,reuseaddr,backlog=64,nodelay,fork" \
    "SYSTEM:exec nsenter --net=/run/netns/node socat \$ENDS,nofork" \
    </dev/null >/dev/null 2>&1
  wait_for 30 has_reported
  sed -nE 's|.* listening on .*:([0-9]+)$|http://127.0.0.1:\1/|p;q' "$LOG" >"$LAB_DIR/web-address"
  [ -s "$LAB_DIR/web-address" ]
}

{ [ "$QM_LAB" = default ] && forward "$USUAL_PORT"; } || forward 0 ||
  die "the web interface could not be forwarded."
