# shellcheck shell=bash
# What one call into the library costs.
. "$(dirname "$0")/../budgets.sh"
boot

floors "get_qm_core_default" 1.5 qm-function get_qm_core_default qm_id_preset
peak_memory 6
floors "uci_get" 3 qm-function uci_get network.lan.ipaddr
peak_memory 6
# Each run starts from an empty staging file, so that every run stages the item anew.
floors "a staged edit (uci_add_list)" 5 -b 'uci revert network' \
  qm-function uci_add_list network.lan.bench_items item
peak_memory 6
