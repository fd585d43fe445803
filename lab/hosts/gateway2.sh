# shellcheck shell=bash
# The worse of the two gateways.
. "$PROJECT_DIR/lab/gateway.sh"
start_gateway 247 0.6
