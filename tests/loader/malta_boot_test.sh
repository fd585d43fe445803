#!/usr/bin/env bash
# Boots Debian's kernel through our loader in QEMU, into a RAM file system with our MIPS packages.
# Usage: malta_boot_test.sh STAGE_DIR UCI_PROGRAM
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
. "$(dirname "$0")/../../scripts/lib/malta.sh"
stage=$1 uci=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
root=$work/root

lay_out_root() {
  local package
  mkdir -p "$root"/{dev,lib,proc,tmp}
  for package in "$stage"/*/; do cp -a "$package." "$root"; done
  cp -a /usr/mipsel-linux-gnu/lib/{ld.so.1,lib{atomic,c,gcc_s,m,stdc++}.so.*} "$root/lib"
  cp -a "$DEPS_DIR"/mipsel/usr/lib/mipsel-linux-gnu/lib{crypto,json-c}.so.* "$root/lib"
  install -D "$MALTA_DIR/bin/busybox" "$root/bin/busybox"
  install -D "$uci" "$root/sbin/uci"
  ln -s tmp "$root/var"
  install /dev/stdin "$root/init" <<'INIT'
#!/bin/busybox sh
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
/bin/busybox --install -s /bin
mount -t proc proc /proc
mount -t devtmpfs dev /dev
echo "command line: $(cat /proc/cmdline)"
echo "main address: $(qm-function get_main_ip)"
stty -echo # waits until the console has sent everything
reboot -f
INIT
}

boot() {
  timeout 300 qemu-system-mipsel -M malta -cpu 24Kf -m 256 -nodefaults -display none -no-reboot \
    -serial stdio -kernel "$MALTA_IMAGE" -initrd "$work/root.cpio" \
    -append "loglevel=1 panic=-1 passed_through_the_loader" </dev/null | tr -d '\r'
}

expect_line() { grep -Eqx -- "$1" "$work/console" || die "the console has no line '$1'."; }

update_malta_image
lay_out_root
(cd "$root" && find . | "$DEPS_DIR/host/bin/busybox" cpio -o -H newc -R 0:0) >"$work/root.cpio"
boot | tee "$work/console"

expect_line 'Decompressing kernel\.\.\. done!'
expect_line 'Starting kernel at 80100000\.\.\.'
expect_line 'command line: .* passed_through_the_loader.*'
expect_line 'main address: 192\.168\.39\.127'
