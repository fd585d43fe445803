# shellcheck shell=bash
# Gives /etc a file system of its own, which a test may fill. It lasts as long as the lab.
[ -n "${QM_LAB_ETC_SIZE-}" ] || return 0
mv "$NODE_ROOT/etc" "$LAB_DIR/etc"
mkdir "$NODE_ROOT/etc"
mount -t tmpfs -o "size=$QM_LAB_ETC_SIZE" flash "$NODE_ROOT/etc"
cp -aT "$LAB_DIR/etc" "$NODE_ROOT/etc"
rm -r "${LAB_DIR:?}/etc"
