# shellcheck shell=dash
# Reads whole configuration packages, with one process for each.

# load_package PACKAGE: the package's file form is also shell text, which calls the four below.
load_package() { eval "$(uci -q -n export "$1")"; }
package() { loaded_package=$1; }
config() {
  loaded_section=${loaded_package}_$2
  eval "sections_$loaded_package=\"\${sections_$loaded_package-} \$1:\$2\""
}
option() { eval "value_${loaded_section}__$1=\$2"; }
list() { eval "value_${loaded_section}__$1=\"\${value_${loaded_section}__$1:+\$value_${loaded_section}__$1 }\$2\""; }

# for_each_section PACKAGE TYPE COMMAND...: runs it with each such section's name as a last argument.
for_each_section() {
  local entry entries section_type="$2"
  eval "entries=\${sections_$1-}"
  shift 2
  for entry in $entries; do
    [ "${entry%:*}" != "$section_type" ] || "$@" "${entry##*:}"
  done
}

# read_options PACKAGE SECTION OPTION...: sets a variable for each option, empty when it is missing.
read_options() {
  local prefix="value_$1_$2__" wanted
  case $prefix in *[!A-Za-z0-9_]*) prefix=value_nothing_ ;; esac
  shift 2
  for wanted; do eval "$wanted=\${$prefix$wanted-}"; done
}
