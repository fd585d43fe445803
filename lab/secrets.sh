# shellcheck shell=bash
# What the lab draws for its site, once for each build folder: the key that signs its package
# lists, and the node's initial root password.
SECRETS_DIR=$BUILD_DIR/secrets

root_password() { cat "$SECRETS_DIR/root-password"; }
