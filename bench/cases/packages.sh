# shellcheck shell=bash
# What the node's own packages take of the flash.
. "$(dirname "$0")/../budgets.sh"

compressed_bytes=$(cd "$PROJECT_DIR/build/mips/stage" && tar -c -- qm-* olsrd-* | xz | wc -c)
at_most "the five MIPS packages under xz" $(((compressed_bytes + 1023) / 1024)) 400 KiB
