#!/usr/bin/env bash
# The lint finds a fault in the C++ code of a fresh clone, which has no build yet, and a header of a
# layer above, and says why when it cannot look.
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
clone=$work/clone
mkdir -p "$clone" "$work/bin"
(cd "$PROJECT_DIR" && git ls-files -z --cached --others --exclude-standard | tar --null -T - -cf -) |
  tar -xf - -C "$clone"
git -C "$clone" init -q
printf '\nvoid* lint_probe();\nvoid* lint_probe() { return 0; }\n' >>"$clone/runtime/random.cpp"
git -C "$clone" add -A

if said=$("$clone/scripts/lint" runtime/random.cpp 2>&1); then die "a fault passed: $said"; fi
[[ $said == *modernize-use-nullptr* ]] || die "the fault was not named: $said"

printf '#!/bin/sh\necho "CMake Error: no generator" >&2\nexit 1\n' >"$work/bin/cmake"
chmod +x "$work/bin/cmake"
rm -rf "$clone/build"
if said=$(PATH=$work/bin:$PATH "$clone/scripts/lint" runtime/random.cpp 2>&1); then
  die "it passed without a build: $said"
fi
[[ $said == *"no generator"*"lint: the build 'sanitize' cannot be configured"* ]] ||
  die "it did not say why: $said"

sed -i '1a #include "gateway/settings.h"' "$clone/runtime/random.cpp"
if said=$("$clone/scripts/lint" runtime/random.cpp 2>&1); then die "a header of a layer above passed."; fi
[[ $said == *"runtime/random.cpp:2: gateway/ is a layer above runtime/"* ]] ||
  die "the layer was not named: $said"
