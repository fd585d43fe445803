# shellcheck shell=bash
# What a file in cases/ reads first: the lab tests' harness, and figures held against budgets.
. "$(dirname "${BASH_SOURCE[0]}")/../tests/lab/harness.sh"

# A preloaded library would add to every process start.
QM_LAB_CLOCK=real
put /lab/floor 755 <"$BUILD_DIR/bench/floor"
put /lab/measure 755 <"$BUILD_DIR/bench/measure"

# report LABEL FIGURE '<='|'>=' BUDGET UNIT [REMARK]
report() {
  local verdict=ok
  [[ $2 =~ ^[0-9]+(\.[0-9]+)?$ ]] || fail "'$2' is no figure for: $1"
  awk "BEGIN { exit !($2 $3 $4) }" || verdict=MISSED
  printf '%-6s %-58s %8s %s %-5s %-6s %s\n' "$verdict" "$1" "$2" "$3" "$4" "$5" "${6-}"
  [ "$verdict" = ok ] || echo "$1" >>"${QM_BENCH_MISSES:-/dev/null}"
}

# at_most LABEL FIGURE BUDGET UNIT, and likewise at_least: for a size or any other plain figure.
at_most() { report "$1" "$2" '<=' "$3" "$4"; }
at_least() { report "$1" "$2" '>=' "$3" "$4"; }

quotient() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }

# measure [OPTION...] COMMAND... --versus REFERENCE...: on the node once it is booted, else on the
# machine. Sets TIME_US, REFERENCE_US and PEAK_KIB. The options are those of measure.cpp.
measure() {
  local figures tool=("$BUILD_DIR/bench/measure")
  [ ! -e "$LAB_DIR/ready" ] || tool=(on_node /lab/measure)
  figures=$("${tool[@]}" "$@")
  read -r TIME_US REFERENCE_US PEAK_KIB <<<"$figures"
}

report_ratio() {
  report "$1" "$(quotient "$TIME_US" "$REFERENCE_US")" '<=' "$2" "$3" \
    "($(quotient "$TIME_US" 1000) ms)"
}

# ratio LABEL BUDGET [OPTION...] COMMAND... --versus REFERENCE...
ratio() {
  measure "${@:3}"
  report_ratio "$1" "$2" times
}

# floors LABEL BUDGET [OPTION...] COMMAND...
floors() {
  local floor=$BUILD_DIR/bench/floor
  [ ! -e "$LAB_DIR/ready" ] || floor=/lab/floor
  measure "${@:3}" --versus "$floor"
  report_ratio "$1" "$2" floors
}

# peak_memory BUDGET_MB: of the command that was measured last.
peak_memory() { at_most "  its peak memory" "$(quotient "$PEAK_KIB * 1024" 1000000)" "$1" MB; }
