# shellcheck shell=bash
# Builds the node's root file system: BusyBox, the machine's programs, the stand-ins and the
# packages of a firmware image.

PROGRAM_LIST=$PROJECT_DIR/lab/programs.list
FAKE_CLOCK=$BUILD_DIR/tests/support/libfake_clock.so

elf_files() {
  local file magic
  find "$@" -type f \( -perm -u+x -o -name '*.so*' \) | while read -r file; do
    if LC_ALL=C read -r -n 4 magic <"$file" && [ "$magic" = $'\177ELF' ]; then echo "$file"; fi
  done
}

# copy_libraries ROOT FOLDER...: gives the root the machine's libraries that the folders' files need.
copy_libraries() {
  local root=$1 library
  shift
  { elf_files "$@" | xargs -r ldd 2>/dev/null || true; } |
    sed -nE 's#^\s(.* => )?((/usr)?/lib[^ ]*) \(.*#\2#p' | sort -u | while read -r library; do
    [ -e "$root$library" ] || install -D "$library" "$root$library"
  done
}

copy_listed_programs() {
  local root=$1 target source path
  while read -r target source; do
    [[ $target == /* ]] || continue
    for path in ${source:-$target}; do
      [ -e "$path" ] || die "the machine has no $path: run scripts/setup."
      [ -n "$source" ] || target=$path
      mkdir -p "$root${target%/*}"
      cp -rLT --preserve=mode "$path" "$root$target"
    done
  done <"$PROGRAM_LIST"
}

# Wherever a real program or a stand-in has an applet's name, the applet must not be found first.
drop_shadowed_applets() {
  local root=$1
  find "$root"/{usr/,}{s,}bin -mindepth 1 -maxdepth 1 -printf '%p\t%f\t%l\n' | awk -F '\t' '
    $3 == "/bin/busybox" { applet[$2] = $1; next }
    { other[$2] }
    END { for (name in other) if (name in applet) print applet[name] }' | xargs -r rm
}

build_base() {
  local base=$1 applet
  mkdir -p "$base"/{bin,sbin,usr/bin,usr/sbin,dev,etc,proc,root,sys}
  ln -s tmp/run "$base/run"
  copy_listed_programs "$base"
  copy_libraries "$base" "$base"
  ldconfig -r "$base"
  cp "$BUSYBOX" "$base/bin/busybox"
  for applet in $("$BUSYBOX" --list-full); do
    [ -e "$base/$applet" ] || ln -s /bin/busybox "$base/$applet"
  done
}

# copy_cached ROOT NAME STAMP BUILDER [ARGUMENT...]: the builder fills a folder once for all labs,
# and again when the stamp changes.
copy_cached() (
  local root=$1 cache=$BUILD_DIR/node-$2 stamp=$3
  exec 9>"$cache.lock"
  flock 9
  if [ "$(cat "$cache.stamp" 2>/dev/null)" != "$stamp" ]; then
    rm -rf "$cache" "$cache.stamp"
    "$4" "$cache" "${@:5}"
    printf '%s\n' "$stamp" >"$cache.stamp"
  fi
  cp -aT "$cache" "$root"
)

base_stamp() {
  stat -c %Y "$BUSYBOX" /var/lib/dpkg/status
  cat "$PROGRAM_LIST" "${BASH_SOURCE[0]}"
}

# lay_over FOLDER [ROOT]: copies a folder that is laid out as on the node into the node's root.
lay_over() { cp -dRT --preserve=mode,timestamps --remove-destination "$1" "${2:-$NODE_ROOT}"; }

# A firmware image comes with every service enabled.
enable_services() {
  local root=$1 script
  for script in "$root"/etc/init.d/*; do chroot "$root" "${script#"$root"}" enable; done
}

# install_image ROOT IMAGE: what belongs to a package of the platform is there only if that is.
install_image() {
  local root=$1 image=$LAB_DIR/image feed contents
  sed "s|^|$root|" "$PROJECT_DIR"/platform/packages/*/list | xargs -d '\n' rm -f
  mkdir "$image"
  tar -xf "$2" -C "$image"
  for feed in base routing quelmar; do echo "src/gz $feed file://$image/$feed"; done >"$image/conf"
  mapfile -t contents <"$image/contents"
  # The package manager would ask the platform's own feeds too.
  mv "$root/etc/opkg/distfeeds.conf" "$image/"
  local opkg=("$root/bin/opkg" --offline-root "$root" --conf "$image/conf")
  { "${opkg[@]}" update && "${opkg[@]}" install "${contents[@]}"; } >/dev/null
  mv "$image/distfeeds.conf" "$root/etc/opkg/"
  rm -rf "$image" "$root/tmp/opkg-lists"
}

# flash ROOT IMAGE
flash() {
  local root=$1
  copy_cached "$root" base "$(base_stamp)" build_base
  lay_over "$BUILD_DIR/stage/platform" "$root"
  install_image "$root" "$2"
  copy_libraries "$root" "$BUILD_DIR/stage"
  drop_shadowed_applets "$root"
  chmod 600 "$root/etc/shadow"
  enable_services "$root"
}

# build_root ROOT first|next: the root file system of a node just flashed with that image.
build_root() {
  local root=$1 image=$BUILD_DIR/$2-image.tar
  copy_cached "$root" "$2" "$(stat -L -c %y "$image" && base_stamp)" flash "$image"
  lay_over "$PROJECT_DIR/lab/files" "$root"
  [ "$QM_LAB_CLOCK" = real ] || cp "$FAKE_CLOCK" "$root/lab/"
  if [ "$QM_LAB_CRON" = off ]; then
    ln -s /bin/busybox "$root/lab/crond"
    ln -sf /lab/idle-crond "$root/usr/sbin/crond"
  fi
}
