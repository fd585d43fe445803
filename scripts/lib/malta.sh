# shellcheck shell=bash
# A real kernel behind our loader, for the boot test and the benchmark. Needs common.sh.

MALTA_DIR=$DEPS_DIR/malta
MALTA_KERNEL=$PROJECT_DIR/build/malta/kernel
MALTA_IMAGE=$PROJECT_DIR/build/malta/image.elf

# extract_malta_kernel OUT: Debian's kernel file holds the flat kernel as an xz stream. The first xz
# magic in it is only a constant of the unpacking code; the stream starts at the second.
extract_malta_kernel() {
  local packed=("$MALTA_DIR"/boot/vmlinuz-*) offset
  [ -f "${packed[0]}" ] || die "the Malta kernel is missing: run scripts/setup."
  offset=$(LC_ALL=C grep -obUaP '\xfd7zXZ\x00' "${packed[0]}" | LC_ALL=C sed -n '2s/:.*//p')
  xz --decompress --single-stream < <(tail -c "+$((offset + 1))" "${packed[0]}") >"$1"
}

# update_malta_image: makes $MALTA_IMAGE unless it is up to date; compressing takes several seconds.
update_malta_image() {
  local sources=("$PROJECT_DIR"/{loader,scripts/image,scripts/lib} "$MALTA_DIR")
  if [ -f "$MALTA_IMAGE" ] && [ -z "$(find "${sources[@]}" -newer "$MALTA_IMAGE")" ]; then return; fi
  mkdir -p "${MALTA_IMAGE%/*}"
  extract_malta_kernel "$MALTA_KERNEL"
  "$PROJECT_DIR/scripts/image" --board malta "$MALTA_KERNEL" "$MALTA_IMAGE"
}
