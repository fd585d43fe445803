# shellcheck shell=bash
# A firmware upgrade: the root file system is replaced, but for the paths of its keep lists.

# The node's own tar reads and writes its files, so that no link leads out of its root.
save_kept_files() {
  # shellcheck disable=SC2016
  chroot "$NODE_ROOT" /bin/sh -c 'for path in $(grep -hv "^#" /lib/upgrade/keep.d/*); do
      [ ! -e "$path" ] || set -- "$@" "${path#/}"
    done
    tar -cf - -C / "$@"'
}

upgrade_node() {
  stop_node TERM
  step "Installing the next firmware"
  save_kept_files >"$LAB_DIR/kept.tar"
  rm -rf "$NODE_ROOT"
  build_root "$NODE_ROOT" next
  # The key and the certificate must come from the old firmware.
  QM_LAB_VPN=off run_steps before-boot
  chroot "$NODE_ROOT" /bin/tar -xf - -C / <"$LAB_DIR/kept.tar"
  step "Booting the node"
  start_node
}
