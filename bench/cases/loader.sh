# shellcheck shell=bash
# How long a real kernel takes to decode, and what the loader adds to an image.
. "$(dirname "$0")/../budgets.sh"
. "$(dirname "$0")/../../scripts/lib/image.sh"
. "$(dirname "$0")/../../scripts/lib/malta.sh"
cd "$SCRATCH" || exit

# loader_bytes BOARD: around an empty stream, an image holds only the code and the strings.
loader_bytes() {
  select_board "$1"
  : >kernel.lzma
  link_image
  size_of loader.bin
}

update_malta_image
"${CROSS}objcopy" --output-target binary "$MALTA_IMAGE" malta.bin
tail -c "+$(($(loader_bytes malta) + 1))" malta.bin >malta.lzma
"$BUILD_DIR/bench/decode_kernel" <malta.lzma | cmp - "$MALTA_KERNEL"

ratio "decoding a kernel, against xz" 1.25 -r 9 -i malta.lzma "$BUILD_DIR/bench/decode_kernel" \
  --versus xz --decompress --stdout malta.lzma
at_most "the loader's code and strings" "$(loader_bytes m11g)" 8192 bytes
