# shellcheck shell=sh
# What the scripts of a package do unless it has other needs. Each takes the script's own path.

# for_each_service SCRIPT ACTION...: an image that is being built runs no services.
for_each_service() {
  [ -z "${IPKG_INSTROOT:-}" ] || return 0
  services=$(grep '^/etc/init\.d/' "${1%.*}.list") || return 0
  shift
  for service in $services; do
    for action; do "$service" "$action" || true; done
  done
}

default_postinst() { for_each_service "$1" enable start; }
default_prerm() { for_each_service "$1" disable stop; }
