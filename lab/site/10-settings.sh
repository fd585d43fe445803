# shellcheck shell=bash
# The example's settings, since the lab's hosts answer to its names and addresses, with a package
# key and a root password of the lab's own. Other users share the machine, and the password is in
# the clear: only its owner may read it.
mkdir -p "$SECRETS_DIR"
chmod 700 "$SECRETS_DIR"
[ -s "$SECRETS_DIR/root-password" ] || (umask 077 && openssl rand -hex 6 >"$SECRETS_DIR/root-password")
chmod 600 "$SECRETS_DIR/root-password"
[ -s "$SECRETS_DIR/packages.sec" ] ||
  signify-openbsd -G -n -p "$SECRETS_DIR/packages.pub" -s "$SECRETS_DIR/packages.sec"

{
  grep -v '^PACKAGE_KEYS' "$PROJECT_DIR/site/site.conf"
  echo "PACKAGE_KEYS = $(tail -n 1 "$SECRETS_DIR/packages.pub")"
  echo "INITIAL_ROOT_PASSWORD = $(root_password)"
} | site_file site.conf 600
