// Stores a plugin's options through its parameter table, which only C can name: the daemon's
// header of it is C that no C++ compiler takes.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

struct olsrd_plugin_parameters;

enum plugin_parameter_outcome {
  PLUGIN_PARAMETER_STORED,
  /// The entry's setter refused the value.
  PLUGIN_PARAMETER_REFUSED,
  /// No entry has that name.
  PLUGIN_PARAMETER_UNKNOWN,
};

/// Stores `value` through the entry of the table that `get_parameters` gives whose name is `name`,
/// without regard to case, as the daemon matches them.
enum plugin_parameter_outcome store_plugin_parameter(
    void (*get_parameters)(const struct olsrd_plugin_parameters** params, int* size),
    const char* name, const char* value);

#ifdef __cplusplus
}
#endif
