// The bridge to the node library, and what several pages ask through it. The pages never load the
// library: each operation is one run of `qm-function`, with one argument for each argument.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/config_package.h"
#include "runtime/text.h"

namespace qm {

using Arguments = std::initializer_list<std::string_view>;

/// The operation's output without the white space at its ends, whatever its status.
std::string qm_function(std::string_view name, Arguments arguments = {});

/// Whether the operation ends with status 0.
bool qm_bool_function(std::string_view name, Arguments arguments = {});

/// Starts the operation detached from the request, which learns nothing of its outcome.
void qm_function_background(std::string_view name, const Strings& arguments);

bool qm_schedule_task(std::string_view action);

/// Whether an installed package defines the operation.
bool has_operation(std::string_view name);

/// A constant of the library.
std::string get_constant(std::string_view name);

/// A firmware default of the package `domain`.
std::optional<std::string> get_default_value(std::string_view domain, std::string_view key);

/// Adds a warning to `errors` unless the module is installed and switched on.
void check_and_warn_module_state(std::string_view module, Strings& errors);

/// The last lines of a custom log, newest first.
std::string get_custom_log_reversed(std::string_view name, std::size_t count);

/// The `interface` sections of the zone's networks.
UciSections get_network_zone_interfaces(std::string_view zone);

UciSections get_wifi_devices();
UciSections get_wifi_device_interfaces(std::string_view radio);
Strings get_wifi_device_ssids(std::string_view radio);

/// The page of a radio, or the node id page when there is none.
std::string get_wifi_setup_link();

std::optional<std::string> get_service_value(std::string_view service, std::string_view key,
                                             std::string_view fallback = {});
void set_service_value(std::string_view service, std::string_view key, std::string_view value);
void delete_service_value(std::string_view service, std::string_view key);

/// The names of the services of a type, the best first.
Strings get_services_by_priority(std::string_view type);

/// A member of a record, and its "<type>|<source>|<key>[|<default>]" for `get_service_as_csv`.
struct ServiceField {
  const char* name;
  const char* specification;
};

/// The service's name as `id` and those fields that have a value, as a JSON object, read with a
/// single call. Nothing for an unknown service.
std::optional<std::string> parse_csv_service(std::string_view service,
                                             std::initializer_list<ServiceField> fields);

}  // namespace qm
