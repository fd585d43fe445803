# shellcheck shell=bash
# What all scripts share: where the project lies, and how to report progress and failure.

PROJECT_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck disable=SC2034
DEPS_DIR=$PROJECT_DIR/build/deps

step() { printf '==> %s\n' "$*" >&2; }

die() {
  printf '%s: %s\n' "${0##*/}" "$*" >&2
  exit 1
}

# The lab mounts file systems and makes network devices, in namespaces of its own.
require_namespaces() {
  [ "$(id -u)" = 0 ] || die "this needs root, to install packages and to make namespaces."
  unshare --mount --pid --net --uts --ipc --fork true 2>/dev/null ||
    die "this needs Linux namespaces, which are not allowed here (in a container: --privileged)."
}

# build_lock PRESET: a build holds this lock alone, and whoever copies from its output shares it,
# since a build lays its packages out afresh.
build_lock() { echo "$PROJECT_DIR/build/$1.lock"; }

# build PRESET: configures and builds it. The output is shown only when something fails.
build() {
  local log=$PROJECT_DIR/build/$1.log lock
  step "Building ($1)"
  mkdir -p "$PROJECT_DIR/build"
  lock=$(build_lock "$1")
  flock -n "$lock" true || step "Waiting for the other build, or the labs that copy from it"
  (
    flock 9
    cd "$PROJECT_DIR" && { cmake --preset "$1" && cmake --build --preset "$1"; } >"$log" 2>&1
  ) 9>"$lock" || {
    grep -Ev '^\[[0-9]+/[0-9]+\]' "$log" >&2
    die "the build '$1' failed."
  }
}
