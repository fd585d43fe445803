// What the daemon asks of a plugin. The headers of this folder declare just what ours uses; their
// layouts are the stand-in's own, so a plugin built with them does not fit a router's daemon.
#pragma once

union plugin_parameter_addon {
  /// The size of a string's storage.
  unsigned ui;
};

/// Stores an option's value at `data`. Returns 0, or 1 for a value that it refuses.
using plugin_parameter_setter = int(const char* value, void* data, plugin_parameter_addon addon);

struct olsrd_plugin_parameters {
  const char* name;
  plugin_parameter_setter* set_plugin_parameter;
  void* data;
  plugin_parameter_addon addon;
};

int olsrd_plugin_interface_version();
void olsrd_get_plugin_parameters(const olsrd_plugin_parameters** params, int* size);

/// Called once the options are stored. Returns 1 for success.
int olsrd_plugin_init();
