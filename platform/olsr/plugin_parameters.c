// The daemon's side of a plugin's parameters: the table's lookup and the setters that it offers.
#include "platform/olsr/plugin_parameters.h"

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <defs.h>
#include <olsrd_plugin.h>
#include <plugin_util.h>

enum plugin_parameter_outcome store_plugin_parameter(
    void (*get_parameters)(const struct olsrd_plugin_parameters** params, int* size),
    const char* name, const char* value) {
  const struct olsrd_plugin_parameters* table = NULL;
  int size = 0;
  get_parameters(&table, &size);
  for (int index = 0; index < size; ++index) {
    const struct olsrd_plugin_parameters* parameter = &table[index];
    if (strcasecmp(parameter->name, name) != 0) continue;
    return parameter->set_plugin_parameter(value, parameter->data, parameter->addon) == 0
               ? PLUGIN_PARAMETER_STORED
               : PLUGIN_PARAMETER_REFUSED;
  }
  return PLUGIN_PARAMETER_UNKNOWN;
}

int set_plugin_int(const char* value, void* data, set_plugin_parameter_addon addon) {
  (void)addon;
  char* end = NULL;
  errno = 0;
  const long number = strtol(value, &end, 10);
  if (end == value || *end != '\0' || errno != 0 || number < INT_MIN || number > INT_MAX) return 1;
  *(int*)data = (int)number;
  return 0;
}

int set_plugin_string(const char* value, void* data, set_plugin_parameter_addon addon) {
  if (strlen(value) >= addon.ui) return 1;
  strscpy(data, value, addon.ui);
  return 0;
}
