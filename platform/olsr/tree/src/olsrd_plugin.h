// What the daemon asks of a plugin. The headers of this tree declare just what ours uses; their
// layouts are the stand-in's own, so a plugin built with them does not fit a router's daemon.
//
// Like the daemon's own, this header is C that no C++ compiler takes: the setter's type and the
// member that holds a setter share one name, which g++ refuses.
#pragma once

typedef union {
  /// The size of a string's storage.
  unsigned int ui;
} set_plugin_parameter_addon;

/// Stores an option's value at `data`. Returns 0, or 1 for a value that it refuses.
typedef int set_plugin_parameter(const char* value, void* data, set_plugin_parameter_addon addon);

struct olsrd_plugin_parameters {
  const char* name;
  set_plugin_parameter* set_plugin_parameter;
  void* data;
  set_plugin_parameter_addon addon;
};

// Inside extern "C", g++ lets that clash pass, where the daemon's header is refused all the same.
#ifdef __cplusplus
#error "olsrd's headers are C: include them from a C file"
#endif

int olsrd_plugin_interface_version(void);
void olsrd_get_plugin_parameters(const struct olsrd_plugin_parameters** params, int* size);

/// Called once the options are stored. Returns 1 for success.
int olsrd_plugin_init(void);
