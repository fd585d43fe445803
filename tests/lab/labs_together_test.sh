#!/usr/bin/env bash
# Two labs started together from one checkout each build and boot a node whose programs run: the
# second build never changes what the first lab is copying into its node.
. "$(dirname "$0")/harness.sh"

LABS=("$QM_LAB-1" "$QM_LAB-2")

finish() {
  local lab
  for lab in "${LABS[@]}"; do
    [ "$1" = 0 ] || cat "$SCRATCH/$lab.log" >&2 || true
    QM_LAB=$lab lab down
  done
  rm -rf "$SCRATCH"
}

pids=()
for lab in "${LABS[@]}"; do
  QM_LAB=$lab lab up >"$SCRATCH/$lab.log" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do expect wait "$pid"; done

for lab in "${LABS[@]}"; do
  expect_eq "$(QM_LAB=$lab on_node qm-function uci_get network.lan.proto 2>&1)" static
done
