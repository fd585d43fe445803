#!/usr/bin/env bash
# The backup of a very old node is restored onto this firmware. Here the migrations meet the real
# change hooks; tests/lifecycle/ looks at each single one.
. "$(dirname "$0")/harness.sh"

MIGRATIONS=/usr/lib/quelmar/boot/00_qm-migrations
FIXTURES=$PROJECT_DIR/tests/lifecycle
gateways_are_transferred() { ! grep -q gateway "$NODE_ROOT/etc/config/qm-openvpn"; }

boot
cp -dRT --remove-destination "$FIXTURES/old_node" "$NODE_ROOT"
put /usr/lib/quelmar/captive.so <"$BUILD_DIR/tests/lifecycle/captive_portal_module.so"
on_node "$MIGRATIONS"
eventually gateways_are_transferred
on_node uci commit

# The hooks add to some packages, so only the others can be compared whole.
for package in luci openvpn qm-openvpn uhttpd wireless; do
  expect_eq "$(on_node grep . "/etc/config/$package" || true)" \
    "$(grep . "$FIXTURES/migrated/$package" || true)"
done
for package in firewall network olsrd qm-core system; do
  missing=$(grep -vxFf "$NODE_ROOT/etc/config/$package" "$FIXTURES/migrated/$package" || true)
  expect_eq "$missing" ""
done
expect_no_match "$(on_node uci show)" \
  "zone_local|(name|src|dest)='(quelmar|free)'|qm_tap|ugw upload"
expect_no_match "$(on_node logread)" trapped

migrated=$(files_in_etc)
on_node "$MIGRATIONS"
expect_eq "$(files_in_etc)" "$migrated"
expect_eq "$(on_node uci changes)" ""
