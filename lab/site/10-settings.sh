# shellcheck shell=bash
# The example's settings: the lab's hosts answer to its names and addresses.
site_file site.conf <"$PROJECT_DIR/site/site.conf"
