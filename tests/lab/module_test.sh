#!/usr/bin/env bash
# A module file that is copied into a running node adds to the library; removing it undoes that.
. "$(dirname "$0")/harness.sh"

MODULE=/usr/lib/quelmar/sample_module.so
shared_list() { on_node qm-function get_variable SERVICES_LIST_URLS 2>/dev/null || true; }

boot
list_before=$(shared_list)
expect_not on_node qm-function is_function_available sample_greeting

put "$MODULE" <"$BUILD_DIR/tests/runtime/sample_module.so"
expect_eq "$(on_node qm-function sample_greeting roof)" "Hello, roof"
expect_eq "$(shared_list)" "https://sample.example/services.csv${list_before:+ $list_before}"

on_node rm "$MODULE"
expect_not on_node qm-function sample_greeting roof
expect_eq "$(shared_list)" "$list_before"
