# shellcheck shell=bash
# The better of the two gateways.
. "$PROJECT_DIR/lab/gateway.sh"
start_gateway 246 0.9
