#include "web/funcs.h"

#include <algorithm>

#include "network/json.h"
#include "runtime/config_store.h"
#include "runtime/process.h"
#include "web/catalogue.h"
#include "web/input.h"
#include "web/urls.h"

namespace qm {
namespace {

Strings command_line(std::string_view name, Arguments arguments) {
  Strings argv{"qm-function", std::string(name)};
  for (const auto argument : arguments) argv.emplace_back(argument);
  return argv;
}

Outcome run_dispatcher(Strings argv, std::string_view input = {}) {
  return Command(std::move(argv)).input(input).capture_output().run();
}

/// Empty for a value that is missing or not of its type.
std::string to_json(std::string_view specification, std::string_view value) {
  if (value.empty()) return "";
  if (starts_with(specification, "bool|")) return value == "true" ? "true" : "false";
  if (!starts_with(specification, "number|")) return json_quote(value);
  const auto number = parse_number(value);
  return number ? format("%.15g", *number) : "";
}

std::optional<std::string> unless_empty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string qm_function(std::string_view name, Arguments arguments) {
  return std::string(trim(run_dispatcher(command_line(name, arguments)).output));
}

bool qm_bool_function(std::string_view name, Arguments arguments) {
  return run_dispatcher(command_line(name, arguments)).ok();
}

void qm_function_background(std::string_view name, const Strings& arguments) {
  auto argv = command_line(name, {});
  append(argv, arguments);
  Command(std::move(argv)).detach();
}

bool qm_schedule_task(std::string_view action) {
  return run_dispatcher(command_line("schedule_task", {}), concat({action, "\n"})).ok();
}

bool has_operation(std::string_view name) {
  return qm_bool_function("is_function_available", {name});
}

std::string get_constant(std::string_view name) { return qm_function("get_variable", {name}); }

std::optional<std::string> get_default_value(std::string_view domain, std::string_view key) {
  if (!is_in_list(domain, "qm-core qm-openvpn qm-usergw qm-captive-portal")) return std::nullopt;
  return unless_empty(
      qm_function(concat({"get_", replace_all(domain, "-", "_"), "_default"}), {key}));
}

void check_and_warn_module_state(std::string_view module, Strings& errors) {
  if (qm_bool_function("is_qm_module_installed_and_enabled", {module})) return;
  errors.push_back(
      fill(translate("The module '%s' is currently disabled (see 'Quelmar -> Base -> Modules')."),
           {std::string(module)}));
}

std::string get_custom_log_reversed(std::string_view name, std::size_t count) {
  auto lines = last_items(split_lines(qm_function("get_custom_log_content", {name})), count);
  std::reverse(lines.begin(), lines.end());
  return join(lines, "\n");
}

UciSections get_network_zone_interfaces(std::string_view zone) {
  Strings names;
  for (const auto& section : uci_sections("firewall", "zone", {{"name", std::string(zone)}})) {
    append(names, section.list("network"));
  }
  UciSections networks;
  for (auto& section : uci_sections("network", "interface")) {
    if (has_item(names, section.name)) networks.push_back(std::move(section));
  }
  return networks;
}

UciSections get_wifi_devices() { return uci_sections("wireless", "wifi-device"); }

UciSections get_wifi_device_interfaces(std::string_view radio) {
  return uci_sections("wireless", "wifi-iface", {{"device", std::string(radio)}});
}

Strings get_wifi_device_ssids(std::string_view radio) {
  Strings ssids;
  for (const auto& interface : get_wifi_device_interfaces(radio)) {
    if (interface.find("ssid") != nullptr) ssids.push_back(interface.get("ssid"));
  }
  return ssids;
}

std::string get_wifi_setup_link() {
  const auto radios = get_wifi_devices();
  return qm_url({"basis/network", radios.empty() ? "" : radios.front().name});
}

std::optional<std::string> get_service_value(std::string_view service, std::string_view key,
                                             std::string_view fallback) {
  return unless_empty(qm_function("get_service_value", {service, key, fallback}));
}

void set_service_value(std::string_view service, std::string_view key, std::string_view value) {
  qm_function("set_service_value", {service, key, value});
}

void delete_service_value(std::string_view service, std::string_view key) {
  set_service_value(service, key, "");
}

Strings get_services_by_priority(std::string_view type) {
  const auto names = run_dispatcher(command_line("get_services", {type})).output;
  return line_split(run_dispatcher(command_line("sort_services_by_priority", {}), names).output);
}

std::optional<std::string> parse_csv_service(std::string_view service,
                                             std::initializer_list<ServiceField> fields) {
  auto argv = command_line("get_service_as_csv", {service});
  for (const auto& field : fields) argv.emplace_back(field.specification);
  const auto answer = run_dispatcher(std::move(argv)).output;
  if (is_string_empty(answer)) return std::nullopt;

  auto rest = trim(answer);
  auto record = concat({"{\"id\":", json_quote(before(rest, ";"))});
  for (const auto& field : fields) {
    rest = after(rest, ";");
    const auto value = to_json(field.specification, before(rest, ";"));
    if (!value.empty()) record += concat({",\"", field.name, "\":", value});
  }
  return record + "}";
}

}  // namespace qm
