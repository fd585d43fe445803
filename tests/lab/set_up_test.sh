#!/usr/bin/env bash
# A lab test run directly on a checkout that lacks what only the set-up installs says in one line
# what to run first.
# shellcheck disable=SC2016
. "$(dirname "$0")/harness.sh"

# without FOLDER TEST PATTERN: the test, run as if the folder had never been made (a checkout set up
# without --browser has no browser's folder), ends with one line, and that matches the extended
# regular expression.
without() {
  local said status=0
  said=$(unshare --mount --propagation private sh -c \
    '[ ! -d "$1" ] || mount -t tmpfs tmpfs "$1" || exit; exec bash "$2"' \
    - "$1" "$PROJECT_DIR/tests/lab/$2" 2>&1) || status=$?
  expect [ "$status" != 0 ]
  expect_eq "$(wc -l <<<"$said")" 1
  expect_match "$said" "$3"
}

without "$DEPS_DIR/browser" browser_test.sh 'run scripts/setup --browser\.$'
without "$DEPS_DIR/host" init_script_test.sh 'run scripts/setup\.$'
