#!/usr/bin/env bash
# packages_test.sh BUILD_DIR: the board's packages hold what was staged, and a build for a router
# keeps only the hash of its root password.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for stage in "$build"/stage/*; do
  name=${stage##*/}
  mkdir -p "$scratch/$name/files"
  tar -xzf "$build/ipk/$name"_*_mipsel_24kc.ipk -C "$scratch/$name"
  tar -xzf "$scratch/$name/data.tar.gz" -C "$scratch/$name/files"
  tar -xzf "$scratch/$name/control.tar.gz" -C "$scratch/$name"
  diff -r --no-dereference "$stage" "$scratch/$name/files"
  grep -qx "Package: $name" "$scratch/$name/control"
  grep -qx 'Installed-Size: [1-9][0-9]*' "$scratch/$name/control"
  [[ -x $scratch/$name/prerm && ! -L $scratch/$name/prerm ]] || die "$name has no prerm script."
done

cp -R "$PROJECT_DIR/site" "$scratch/site"
# shellcheck disable=SC1003,SC2016
password='roof;top #${x}"\'
echo "INITIAL_ROOT_PASSWORD = $password" >>"$scratch/site/site.conf"
cmake -S "$PROJECT_DIR" -B "$scratch/build" -G Ninja -DQM_SITE_DIR="$scratch/site" >"$scratch/log"
! grep -rF 'top #' "$scratch/build" "$scratch/log" || die "the password is in the clear."
hash=$(<"$scratch/build/generated/credentials/initial-password.hash")
[ "$(openssl passwd -1 -salt "$(cut -d '$' -f 3 <<<"$hash")" "$password")" = "$hash" ] ||
  die "the hash is not the password's."
