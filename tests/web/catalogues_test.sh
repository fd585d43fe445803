#!/usr/bin/env bash
# Every marked text has a translation unless it is meant to stay English, and every translation has
# its text. A text that was reworded on one side only would silently turn English.
set -euo pipefail
cd "$(dirname "$0")/../../web"
export LC_ALL=C.UTF-8

ENGLISH='Quelmar|Basis|Port-Mapping|VPN Tunnel|Quelmar ID|WirelessInterfaces|OpenVPN'
ENGLISH+='|QUELMAR|WAN|FREE|IP|IPv6|MAC|Quelmar OpenVPN Gateways|Great that you .*'

source_texts() { sed -n 's/\\"/"/g; s/^msgid "\(..*\)"$/\1/p'; }

marked() {
  xgettext --keyword=translate --no-wrap --output=- ./*.cpp | source_texts
  sed -n 's/.*"title": "\(.*\)".*/\1/p' resources/*/menu.json
  cat resources/*/*.mustache | tr -s '\n ' ' ' | grep -oP '\{\{#_\}\}\K.*?(?= ?\||\{\{/_\}\})'
}

translated() { msgcat --no-wrap --use-first resources/*/de.po | source_texts; }

diff <(marked | grep -Evx "$ENGLISH" | sort -u) <(translated | sort -u)
