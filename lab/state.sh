# shellcheck shell=bash disable=SC2034
# Where a lab keeps its files. QM_LAB names the lab, so that several can run at once.
. "$(dirname "${BASH_SOURCE[0]}")/../scripts/lib/common.sh"

export QM_LAB=${QM_LAB:-default}
[[ $QM_LAB =~ ^[A-Za-z0-9_][A-Za-z0-9_.-]*$ ]] || die "QM_LAB must be a plain name."

BUILD_DIR=$PROJECT_DIR/build/lab
LABS_DIR=$PROJECT_DIR/build/labs
LAB_DIR=$LABS_DIR/$QM_LAB
NODE_ROOT=$LAB_DIR/root
WWW_DIR=$LAB_DIR/hosts/servers/www
SERVERS_ADDRESS=192.168.0.10
DNS_ADDRESS=192.168.0.248
SEARCH_PATH=/usr/sbin:/usr/bin:/sbin:/bin
BUSYBOX=$DEPS_DIR/host/bin/busybox
. "$PROJECT_DIR/lab/ca.sh"
. "$PROJECT_DIR/lab/secrets.sh"

# wait_for SECONDS COMMAND...: repeats the command until it succeeds; false if the time runs out.
wait_for() {
  local start=$SECONDS deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS <= deadline)) || return 1
    # On a busy machine, eager asking would slow down the very thing that it waits for.
    if ((SECONDS - start < 2)); then sleep 0.1; else sleep 1; fi
  done
}

# sharing_build COMMAND...: runs the command while no build changes the output that labs copy from.
# What it leaves running does not hold the lock.
sharing_build() {
  local lock
  lock=$(build_lock lab)
  flock -n -s "$lock" true || step "Waiting for the build to end"
  flock -s -o "$lock" "$@"
}
