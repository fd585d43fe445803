#!/usr/bin/env bash
# The stand-in's olsrd headers refuse what the daemon's own refuse, so that a plugin which would not
# build against the daemon's tree does not build in the lab either: they are C that no C++ compiler
# takes, and they need every include folder that the daemon's build gives a plugin.
# Usage: headers_test.sh C_COMPILER CXX_COMPILER TREE
set -euo pipefail
export LC_ALL=C
c_compiler=$1 cxx_compiler=$2 tree=$3

folders=("$tree/src" "$tree/lib" "$tree/lib/pud/nmealib/include" "$tree/lib/pud/wireformat/include")
probe='#include <defs.h>
#include <interfaces.h>
#include <mantissa.h>
#include <net_olsr.h>
#include <olsr.h>
#include <olsrd_plugin.h>
#include <plugin_util.h>
#include <scheduler.h>'

# refuses LANGUAGE COMPILER MESSAGE SOURCE FOLDER...
refuses() {
  local language=$1 compiler=$2 message=$3 source=$4 said
  shift 4
  if said=$("$compiler" -x "$language" -fsyntax-only -DOLSR_PLUGIN "${@/#/-isystem}" - \
    <<<"$source" 2>&1); then
    echo "$compiler took the headers as $language with ${*#"$tree/"}" >&2
    return 1
  fi
  grep -qF -- "$message" <<<"$said" || { echo "$said" >&2; return 1; }
}

"$c_compiler" -x c -std=c99 -fsyntax-only -DOLSR_PLUGIN -Wall -Wextra -Wpedantic -Wshadow \
  -Wconversion -Werror "${folders[@]/#/-isystem}" - <<<"$probe"
refuses c++ "$cxx_compiler" "changes meaning of 'set_plugin_parameter'" "$probe" "${folders[@]}"
refuses c++ "$cxx_compiler" "include them from a C file" $'extern "C" {\n'"$probe"$'\n}' \
  "${folders[@]}"
refuses c "$c_compiler" "pud/src/receiver.h: No such file or directory" "$probe" "$tree/src"
for left_out in 2 3; do
  refuses c "$c_compiler" ": No such file or directory" "$probe" "${folders[@]:0:left_out}" \
    "${folders[@]:left_out+1}"
done
