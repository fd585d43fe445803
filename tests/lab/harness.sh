# shellcheck shell=bash
# What a lab test reads first: a lab of its own, which is always taken down, and expectations.
# The first failed expectation or command ends the test.
set -Eeuo pipefail
shopt -s inherit_errexit

export QM_LAB=${0##*/}-$$ QM_LAB_OWNER=$$
. "$(dirname "${BASH_SOURCE[0]}")/../../lab/state.sh"

SCRATCH=$(mktemp -d)
OVERLAY=$SCRATCH/overlay
mkdir "$OVERLAY"
export QM_LAB_CLOCK=fast QM_LAB_CRON=off QM_LAB_VPN=off QM_LAB_HOSTS='' QM_LAB_OVERLAY=$OVERLAY
PATIENCE_SECONDS=60

lab() { "$PROJECT_DIR/scripts/lab" "$@"; }
on_node() { lab exec "$@"; }
on() { lab on "$@"; }

# node_sh SCRIPT: runs shell text on the node, and stops at its first failed command.
node_sh() { on_node sh -ec "$1"; }

# boot [HOST...]: boots a freshly flashed node, with the files of $OVERLAY, beside these hosts.
# shellcheck disable=SC2120
boot() {
  QM_LAB_HOSTS=$* lab up --no-build >"$SCRATCH/up.log" 2>&1 && return
  # Before a lab starts, scripts/lab says in one line what is missing, which a trace would hide.
  [ -e "$LAB_DIR" ] || { cat "$SCRATCH/up.log" >&2 && exit 1; }
  fail "$(<"$SCRATCH/up.log")"
}

# put PATH [MODE]: writes standard input to a file on the node, or into $OVERLAY before the boot.
put() {
  if [ -e "$LAB_DIR/ready" ]; then
    # shellcheck disable=SC2016
    on_node sh -ec 'mkdir -p "${1%/*}"; cat >"$1.new"; chmod "$2" "$1.new"; mv "$1.new" "$1"' \
      put "$1" "${2:-644}"
  else
    install -D -m "${2:-644}" /dev/stdin "$OVERLAY$1"
  fi
}

# log_has PATTERN: does a line of the node's system log match the extended regular expression?
log_has() { grep -Eq -- "$1" <<<"$(on_node logread)"; }

# lan6: lan's own address in the node's IPv6 prefix, with its length, in the shortest spelling, as
# the network daemon reports it: host 1 of the prefix's first /60.
lan6() {
  local first second third text
  IFS=: read -r first second third _ <<<"$(on_node uci get network.globals.ula_prefix)"
  text=$(printf '%x:%x:%x::1' "$((16#$first))" "$((16#$second))" "$((16#$third))")
  text=${text/:0::/::}
  echo "${text/:0::/::}/60"
}

# files_in_etc: a checksum for each file of the node's configuration.
files_in_etc() { on_node find /etc -type f -exec md5sum {} + | sort -k 2; }

# prints TEXT COMMAND...: is this the command's output? For use with "eventually".
prints() { [ "$("${@:2}")" = "$1" ]; }

fail() {
  local frame=0
  printf 'FAILED: %s\n' "$*" >&2
  while caller $((frame++)); do :; done | awk '{ print "  at " $3 ":" $1 }' >&2
  exit 1
}

expect() { "$@" || fail "expected success: $*"; }
expect_not() { ! "$@" || fail "expected failure: $*"; }

# expect_eq ACTUAL EXPECTED
expect_eq() { [ "$1" = "$2" ] || fail $'expected:\n'"$2"$'\nbut got:\n'"$1"; }

# expect_match TEXT PATTERN: some line matches the extended regular expression.
expect_match() { grep -Eq -- "$2" <<<"$1" || fail "no line matches '$2' in:"$'\n'"$1"; }
expect_no_match() { ! grep -Eq -- "$2" <<<"$1" || fail "a line matches '$2' in:"$'\n'"$1"; }

# eventually COMMAND...: repeats it until it succeeds, for at most $PATIENCE_SECONDS.
eventually() { wait_for "$PATIENCE_SECONDS" "$@" || fail "not within $PATIENCE_SECONDS s: $*"; }

show_logs() {
  [ -e "$LAB_DIR/ready" ] || return 0
  tail -v -n 50 "$LAB_DIR/console.log" "$LAB_DIR"/hosts/*/log 2>/dev/null
  on_node sh -c 'tail -v -n 20 /var/run/daemons/*/*.out; echo "==> logread <=="; logread | tail -n 200'
}

finish() {
  [ "$1" = 0 ] || show_logs >&2 || true
  lab down
  rm -rf "$SCRATCH"
}

trap 'finish $?' EXIT
trap '((BASH_SUBSHELL)) || fail "status $? from: $BASH_COMMAND"' ERR
