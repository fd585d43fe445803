// The daemon's setters for a plugin's parameters.
#pragma once

#include "olsrd_plugin.h"

plugin_parameter_setter set_plugin_int;
plugin_parameter_setter set_plugin_string;
