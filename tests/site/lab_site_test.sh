#!/usr/bin/env bash
# A build from the lab's site needs the stand-ins, and says so before it reads or makes anything.
# Usage: lab_site_test.sh CMAKE
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
cmake=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

said=$("$cmake" -S "$PROJECT_DIR" -B "$work" -G Ninja -DQM_LAB_SITE=ON -DQM_WITH_PLATFORM=OFF 2>&1 |
  tr -s ' \n' ' ') && die "the build was configured: $said"
[[ $said == *"QM_LAB_SITE needs QM_WITH_PLATFORM"* ]] || die "the build said: $said"
[ ! -e "$work/site" ] || die "the lab's site was made all the same."
