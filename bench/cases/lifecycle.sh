# shellcheck shell=bash
# What the migrations cost a current node at every boot.
. "$(dirname "$0")/../budgets.sh"
boot

MIGRATIONS=/usr/lib/quelmar/boot/00_qm-migrations
inodes_in_etc() { find "$NODE_ROOT/etc" -printf '%p %i %C@\n' | sort; }

before=$(inodes_in_etc)
floors "the migrations on a current node" 40 "$MIGRATIONS"
at_most "  their writes below /etc" "$(comm -13 - <(inodes_in_etc) <<<"$before" | wc -l)" 0 files
