#include "web/service_forms.h"

#include <algorithm>

#include "web/catalogue.h"
#include "web/funcs.h"
#include "web/input.h"

namespace qm {
namespace {

/// In the order in which they run.
constexpr const char* ROW_ACTIONS[] = {
    "move_service_up", "move_service_down", "move_service_top",    "delete_service",
    "disable_service", "enable_service",    "reset_service_offset"};

bool describes_service(const Request& request) {
  for (const char* name : {"add_service", "service_host", "service_port", "service_protocol",
                           "service_type", "service_path", "service_details"}) {
    if (!request.has(name)) return false;
  }
  return true;
}

bool is_blank_or_alphanumeric(std::string_view text, std::string_view further) {
  return is_string_empty(text) || is_alphanumeric(trim(text), further);
}

/// The first complaint about the described service; empty when there is none.
std::string find_fault(const Request& request) {
  if (!parse_hostname_string(request.get("service_host"))) return translate("Invalid host");
  if (!parse_number_string(request.get("service_port"))) return translate("Invalid port");
  if (!is_in_list(request.get("service_protocol"), "udp udp4 udp6 tcp tcp4 tcp6")) {
    return translate("Unknown protocol");
  }
  if (!request.has("service_scheme") ||
      !parse_string_pattern(request.get("service_scheme"), LOWERCASE)) {
    return translate("Invalid service scheme");
  }
  if (!parse_string_pattern(request.get("service_type"), LOWERCASE)) {
    return translate("Invalid service type");
  }
  if (!is_blank_or_alphanumeric(request.get("service_path"), "._/-")) {
    return translate("Invalid path");
  }
  // Blanks only: a service's details stand in one line of its record.
  if (!is_blank_or_alphanumeric(request.get("service_details"), "._/:- ")) {
    return translate("Invalid service details");
  }
  return "";
}

void run_row_action(std::string_view action, std::string_view service, std::string_view type) {
  if (starts_with(action, "move_")) {
    qm_function(action, {service, type});
  } else if (action == "delete_service") {
    qm_function(action, {service});
  } else if (action == "disable_service") {
    set_service_value(service, "disabled", "1");
  } else {
    delete_service_value(service, action == "enable_service" ? "disabled" : "offset");
  }
}

}  // namespace

std::string control_character_complaint(const Request& request,
                                        std::initializer_list<std::string_view> names) {
  for (const auto name : names) {
    if (has_control_characters(request.get(name))) {
      return translate(
          "An entry holds a line break or another control character, and was not taken.");
    }
  }
  return "";
}

FormResult process_add_service_form(const Request& request) {
  if (!describes_service(request)) return {};
  if (auto fault = find_fault(request); !fault.empty()) return {false, std::move(fault)};

  const auto field = [&request](const char* name) { return trim(request.get(name)); };
  const auto service =
      qm_function("notify_service",
                  {"manual", field("service_type"), field("service_scheme"), field("service_host"),
                   *parse_number_string(field("service_port")), field("service_protocol"),
                   field("service_path"), field("service_details")});
  if (service.empty()) return {false, translate("The service could not be added.")};
  if (const auto priority = parse_number_string(field("service_priority"))) {
    set_service_value(service, "priority", *priority);
  }
  return {true, ""};
}

FormResult process_service_action_form(const Request& request, std::string_view service_type) {
  bool is_asked = false;
  for (const char* action : ROW_ACTIONS) {
    if (!request.has(action)) continue;
    is_asked = true;
    if (!is_alphanumeric(trim(request.get(action)), "_")) {
      return {false, translate("Service Action: Invalid service name")};
    }
    if (starts_with(action, "move_") && service_type.empty()) {
      return {false, translate("Service Action: missing 'service_type' for 'move' action")};
    }
  }
  if (!is_asked) return {};
  // Setting a value of a service that is not there would make a record of that value alone.
  auto known = split_lines(qm_function("get_services"));
  FormResult result;
  for (const char* action : ROW_ACTIONS) {
    if (!request.has(action)) continue;
    const auto service = trim(request.get(action));
    if (!has_item(known, service)) {
      result.error = translate("Service Action: unknown service");
      continue;
    }
    run_row_action(action, service, service_type);
    if (std::string_view(action) == "delete_service") {
      known.erase(std::find(known.begin(), known.end(), service));
    }
    result.changed = true;
  }
  return result;
}

}  // namespace qm
