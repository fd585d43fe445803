#include "gateway/vpn_status.h"

#include "gateway/connections.h"
#include "gateway/settings.h"
#include "runtime/descriptor.h"
#include "runtime/process.h"
#include "services/service_description.h"
#include "services/service_intake.h"
#include "services/service_moves.h"
#include "services/service_order.h"
#include "vpn/openvpn_instances.h"

namespace qm {
namespace {

constexpr std::string_view USAGE = R"(
*** vpn_status supports the following actions: ***
add_gw IP [PORT]    - manually add a gateway
move_top IP [PORT]  - move a gateway to the top of the priority list
move_up IP [PORT]   - move a gateway one step up
move_down IP [PORT] - move a gateway one step down
status              - show all VPN gateways and their status
start               - start the VPN tunnel
stop                - stop the VPN tunnel
restart             - restart the VPN tunnel)";

std::string table_row(const char* active, const std::string& host, const std::string& quality,
                      const std::string& status = {}, const std::string& age = {}) {
  return format("%6s %-34s %18s %7s %4s\n", active, host.c_str(), quality.c_str(), status.c_str(),
                age.c_str());
}

const char* state_mark(InstanceState state) {
  if (state == InstanceState::active) return "*";
  return state == InstanceState::connecting ? "?" : "";
}

std::string quality_of(const ServiceRecord& gateway, Sorting sorting) {
  if (sorting == Sorting::manual) return gateway.get("rank");
  const auto distance = get_distance_with_offset(gateway, sorting);
  if (!distance) return "";
  auto quality = format(starts_with(number_text(*distance), "0") ? "%.6f" : "%.1f", *distance);
  const auto offset = gateway.get_integer("offset").value_or(0);
  if (offset == 0) return quality;
  return concat({offset > 0 ? "(+" : "(", decimal(offset), ") ", quality});
}

/// The host and port came from the mesh, and reach the operator's terminal.
std::string gateway_row(const ServiceRecord& gateway, Sorting sorting) {
  auto host = printable(gateway.host());
  if (gateway.port() != DEFAULT_MIG_PORT) host += concat({":", printable(gateway.port())});
  if (!is_enabled(gateway)) return table_row("", host, "disabled");
  if (gateway.get("distance").empty()) return table_row("", host, "unreachable");
  const auto age = get_mig_connection_test_age(gateway);
  return table_row(state_mark(get_openvpn_service_state(gateway.name())), host,
                   printable(quality_of(gateway, sorting)), printable(gateway.get("status")),
                   age ? decimal(age->count()) : "");
}

void print_gateway_table() {
  const auto sorting = get_service_sorting();
  auto table = table_row("active", "IP", "Quality", "VPN", "Age");
  for (const auto& gateway : sort_services_by_priority(get_gateways())) {
    table += gateway_row(gateway, sorting);
  }
  print(table);
}

bool add_gateway(const std::string& host, const std::string& port) {
  const ServiceDescription gateway{std::string(GATEWAY_SERVICE_TYPE), "openvpn", host,
                                   port.empty() ? std::string(DEFAULT_MIG_PORT) : port, "udp"};
  if (!is_well_formed(gateway)) {
    print_error(concat({"ERROR: '", printable(gateway.host), "' port '", printable(gateway.port),
                        "' is no address and port of a gateway", USAGE}));
    return false;
  }
  notify_service("manual", gateway);
  return true;
}

void move_gateway(const std::string& host, const std::string& port, Move move) {
  DictEntries wanted{{"host", host}};
  if (!port.empty()) wanted.push_back({"port", port});
  const auto matches = filter_services_by_value(get_gateways(), wanted);
  if (matches.empty()) {
    print_error(concat({"No gateway service related to host '", host, "' found."}));
  } else {
    move_service(matches.back(), move, GATEWAY_SERVICE_TYPE);
  }
}

bool change_gateway(std::string_view action, const Strings& arguments) {
  if (arguments.empty() || arguments.size() > 2) {
    print_error(concat({"ERROR: '", action, "' requires one or two parameters"}));
    return false;
  }
  const auto& host = arguments[0];
  const auto port = arguments.size() == 2 ? arguments[1] : "";
  if (action == "add_gw") return add_gateway(host, port);
  if (action == "move_top") move_gateway(host, port, Move::top);
  if (action == "move_up") move_gateway(host, port, Move::up);
  if (action == "move_down") move_gateway(host, port, Move::down);
  return true;
}

}  // namespace

bool run_vpn_status(const std::optional<std::string>& action, const Strings& arguments) {
  if (!action || action->empty() || is_in_list(*action, "help --help")) {
    print(concat({USAGE, "\n"}));
  } else if (is_in_list(*action, "add_gw move_top move_up move_down")) {
    return change_gateway(*action, arguments);
  } else if (is_in_list(*action, "start stop restart")) {
    Command({"/etc/init.d/openvpn", *action}).check();
  } else if (*action == "status") {
    print_gateway_table();
  } else {
    print_error(USAGE);
    return false;
  }
  return true;
}

}  // namespace qm
