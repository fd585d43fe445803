#!/usr/bin/env bash
# The build accepts a complete site folder, and says what is wrong with any other.
# Usage: check_test.sh CMAKE
set -euo pipefail
. "$(dirname "$0")/../../scripts/lib/common.sh"
cmake=$1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# check SED_SCRIPT: checks the example, with a password and this edit. CMake wraps its messages.
check() {
  { cat "$PROJECT_DIR/site/site.conf" && echo "INITIAL_ROOT_PASSWORD = open sesame"; } |
    sed "$1" >site.conf
  "$cmake" -DQM_SITE_DIR="$work" -P "$PROJECT_DIR/cmake/Site.cmake" 2>&1 | tr -s ' \n' ' '
}

# refused SED_SCRIPT MESSAGE
refused() {
  local said
  ! said=$(check "$1") || die "'$1' was accepted."
  [[ $said == *"$2"* && $said != *sesame* ]] || die "'$1' gave: $said"
}

check ''
grep -q 'INTERN_DNS_DOMAIN = "mesh.test";' generated/site.h || die "a setting is not in the header."
! grep -q sesame generated/site.h || die "the password is in the header."

refused '/^WIKI_URL/d' "WIKI_URL is missing (expected an HTTPS URL"
refused '/^SHORT_NAME/s/=.*/=/' "SHORT_NAME is missing"
refused '/^INITIAL_ROOT/d' "INITIAL_ROOT_PASSWORD is missing"
refused '/^WIKI_URL/s/https/http/' "WIKI_URL: 'http://wiki.quelmar.example' is not an HTTPS URL"
refused '/^MESH_PROBES/s/$/ 10.0.0.256/' "MESH_PROBES: '10.0.0.256' is not an IPv4 address"
refused '/^JOIN_SSID/s/=.*/= a"b/' "JOIN_SSID: 'a\"b' is not letters"
refused '/^WEB_HOST/s/$/;b.example/' "WEB_HOST: "
refused '/^WIFI_SSID /s/= /= thirteen-long/' "WIFI_SSID is longer than 32 characters"
refused '1i WIKI_ULR = https://wiki.example' "WIKI_ULR is not a setting"
refused '/^INITIAL_ROOT/p' "INITIAL_ROOT_PASSWORD is not a setting, or is given twice"
