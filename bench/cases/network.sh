# shellcheck shell=bash
# The main address, which most pages and jobs ask for.
. "$(dirname "$0")/../budgets.sh"
boot

floors "get_main_ip" 3 qm-function get_main_ip
