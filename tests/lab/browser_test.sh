#!/usr/bin/env bash
# A new operator sets a freshly flashed node up in the browser: see tests/web/walk_through.js.
. "$(dirname "$0")/harness.sh"
DRIVER=$DEPS_DIR/browser/node_modules
[ -d "$DRIVER/playwright-core" ] || die "the browser's driver is missing: run scripts/setup --browser."
boot gateway1 gateway2 neighbour servers
NODE_PATH=$DRIVER node "$PROJECT_DIR/tests/web/walk_through.js" \
  "$(<"$LAB_DIR/web-address")" "$(root_password)"
