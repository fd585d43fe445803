# shellcheck shell=bash
# The steps from a flat kernel to a boot image. Needs common.sh.

LOADER_DIR=$PROJECT_DIR/loader
# Where the loader moves itself to. The kernel, and the image as it is loaded, must end below it.
LINK_ADDRESS=0x82000000
CROSS=mipsel-linux-gnu-

# select_board NAME: reads the board's description and sets ROOM_BYTES.
select_board() {
  local description=$LOADER_DIR/boards/$1.conf
  [ -f "$description" ] || die "there is no board '$1' in loader/boards."
  # shellcheck source=../../loader/boards/m11g.conf
  . "$description"
  ROOM_BYTES=$((LINK_ADDRESS - LOAD_ADDRESS))
}

size_of() { stat --dereference --format %s -- "$1"; }

# require_room WHAT FILE
require_room() {
  local size
  size=$(size_of "$2")
  [ "$size" -le "$ROOM_BYTES" ] ||
    die "$1 would not fit: it has $size bytes, and the $BOARD_NAME has room for $ROOM_BYTES."
}

# compress_kernel KERNEL STREAM
compress_kernel() {
  local size bit
  size=$(size_of "$1")
  XZ_DEFAULTS='' XZ_OPT='' xz --format=lzma --lzma1=lc=1,lp=2,pb=2,dict=2MiB <"$1" >"$2"
  # xz leaves the size open, but the loader must know it before it starts to write.
  for bit in 0 8 16 24 32 40 48 56; do
    printf '%b' "\\x$(printf %02x $((size >> bit & 255)))"
  done | dd of="$2" bs=1 seek=5 conv=notrunc status=none
}

# compile_loader ARGUMENT...: bare metal has no library, no floating point and no global pointer.
compile_loader() {
  "${CROSS}g++" -c -std=c++17 -march=mips32r2 -msoft-float -mno-abicalls -fno-pic -G0 \
    -mno-check-zero-division -ffreestanding -nostdinc++ -fno-exceptions -fno-rtti \
    -fno-stack-protector -fno-asynchronous-unwind-tables -ffunction-sections \
    -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror \
    -I "$PROJECT_DIR" -DBOARD_NAME="\"$BOARD_NAME\"" -DUART_ADDRESS="$UART_ADDRESS" \
    -DUART_REGISTER_BYTES="$UART_REGISTER_BYTES" "$@"
}

# link_with SCRIPT ARGUMENT...
link_with() {
  "${CROSS}ld" --defsym LINK_ADDRESS="$LINK_ADDRESS" --defsym LOAD_ADDRESS="$LOAD_ADDRESS" \
    -z max-page-size=0x1000 --script "$LOADER_DIR/$1" "${@:2}"
}

# link_image: wraps kernel.lzma into image.elf, both in the current folder, which gets the files in
# between as well. Their names end up in the image's symbols, so none has a path.
link_image() {
  compile_loader -Os "$LOADER_DIR"/{startup.S,stream.S,{main,hardware,console,print}.cpp}
  compile_loader -O2 "$LOADER_DIR/lzma.cpp"
  link_with loader.ld --gc-sections -o loader.elf {startup,stream,main,hardware,console,print,lzma}.o
  "${CROSS}objcopy" --output-target binary loader.elf loader.bin
  require_room "the compressed image" loader.bin

  "${CROSS}objcopy" --input-target binary --output-target elf32-tradlittlemips \
    --rename-section .data=.text,alloc,load,readonly,code,contents loader.bin image.o
  link_with image.ld -o image.elf image.o
  "${CROSS}objcopy" --wildcard --strip-symbol '*_ADDRESS' image.elf
}
