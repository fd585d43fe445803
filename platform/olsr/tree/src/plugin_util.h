// The daemon's setters for a plugin's parameters.
#pragma once

#include "olsrd_plugin.h"

set_plugin_parameter set_plugin_int;
set_plugin_parameter set_plugin_string;
