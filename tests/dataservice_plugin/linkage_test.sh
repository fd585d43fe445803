#!/usr/bin/env bash
# The plugin as it ships: it asks for no C++ library and offers nothing but its entry points.
# Usage: linkage_test.sh PLUGIN
set -euo pipefail

dynamic=$(readelf --wide --dynamic --dyn-syms "$1")
if grep -E 'NEEDED.*(stdc\+\+|gcc_s)| UND (_Z|__gxx|_Unwind)' <<<"$dynamic"; then exit 1; fi
grep -q 'SONAME.*\[libolsrd_qmdataservice_light\.so\]' <<<"$dynamic"
diff <(awk '$5 ~ /GLOBAL|WEAK/ && $7 != "UND" { print $8 }' <<<"$dynamic" | LC_ALL=C sort) - <<END
olsrd_get_plugin_parameters
olsrd_plugin_init
olsrd_plugin_interface_version
END
