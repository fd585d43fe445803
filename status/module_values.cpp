#include "status/module_values.h"

#include "network/dns.h"
#include "network/reachability.h"
#include "routing/txtinfo.h"
#include "runtime/config_store.h"
#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/optional_modules.h"
#include "services/service_order.h"
#include "services/service_record.h"

namespace qm {
namespace {

constexpr const char* ACTIVE_GATEWAYS = "get_active_mig_connections";
constexpr const char* ACTIVE_USER_GATEWAYS = "get_active_ugw_connections";
constexpr const char* PORTAL_STATE = "is_captive_portal_running";

Answer ask(std::string_view operation, const Strings& arguments = {}) {
  Answer answer{false, ""};
  succeeds([&] { answer = call_operation(operation, arguments); });
  return answer;
}

bool is_active(std::string_view module) {
  bool active = false;
  succeeds([&] { active = is_qm_module_installed_and_enabled(module); });
  return active;
}

void add_empty(DumpLine& line, std::string_view keys) {
  for (const auto& key : split_words(keys)) line.add(key, "");
}

/// "<host>:<status>:<minutes since its last test>".
std::string describe_test(const ServiceRecord& gateway) {
  const auto age = ask("get_mig_connection_test_age", {gateway.name()}).output;
  return concat({gateway.host(), ":", gateway.get("status"), ":", trim(age)});
}

/// olsrd's neighbours behind the user gateway's tunnels.
Strings find_tunnel_neighbours() {
  Strings neighbours;
  succeeds([&] {
    const auto device_prefix = get_variable("MESH_OPENVPN_DEVICE_PREFIX");
    for (const auto& row : split_lines(request_olsrd_txtinfo("nei"))) {
      if (!is_address_row(row)) continue;
      const auto route = look_up_route(nth_word(row, 1));
      const auto device = parse_route_device(route);
      if (device && starts_with(*device, device_prefix)) {
        neighbours.emplace_back(nth_word(route, 1));
      }
    }
  });
  return neighbours;
}

bool has_working_service(const Services& services) {
  for (const auto& service : services) {
    if (uci_is_true(service.get("status", "false"))) return true;
  }
  return false;
}

Strings hosts_by_priority(const Services& services) {
  Strings hosts;
  succeeds([&] {
    for (const auto& service : sort_services_by_priority(filter_services(services, is_enabled))) {
      hosts.push_back(service.host());
    }
  });
  return hosts;
}

Strings first_addresses(const Strings& hosts) {
  Strings firsts;
  for (const auto& host : hosts) {
    const auto addresses = query_dns(host);
    if (!addresses.empty()) firsts.push_back(addresses.front());
  }
  return firsts;
}

}  // namespace

void add_olsr2_values(DumpLine& line) {
  const auto address = is_active("qm-olsr2") ? ask("get_main_ipv6_address").output : "";
  line.add("qm_ipv6_mainip", before(address, "/"));
}

void add_captive_portal_values(DumpLine& line, std::string_view node_id) {
  if (!is_function_available(PORTAL_STATE)) {
    return add_empty(line, "qm_wifidog_status qm_wifidog_id");
  }
  line.add_flag("qm_wifidog_status", ask(PORTAL_STATE).yes);
  line.add("qm_wifidog_id", node_id);
}

void add_gateway_client_values(DumpLine& line) {
  if (!is_function_available(ACTIVE_GATEWAYS)) {
    return add_empty(line,
                     "qm_vpn_cn qm_vpn_status qm_vpn_gw qm_vpn_autosearch qm_vpn_sort qm_vpn_gws "
                     "qm_vpn_blist");
  }
  const auto sorting = uci_get("qm-core.settings.service_sorting");
  Strings active_hosts, tests, disabled_hosts;
  for (const auto& name : split_words(ask(ACTIVE_GATEWAYS).output)) {
    active_hosts.push_back(ServiceRecord(name).host());
  }
  for (const auto& gateway : get_services("gw")) {
    tests.push_back(describe_test(gateway));
    if (!is_enabled(gateway)) disabled_hosts.push_back(gateway.host());
  }
  line.add("qm_vpn_cn", ask("get_client_cn").output);
  line.add_flag("qm_vpn_status", !active_hosts.empty());
  line.add_list("qm_vpn_gw", active_hosts);
  line.add_flag("qm_vpn_autosearch", sorting != "manual");
  line.add("qm_vpn_sort", sorting);
  line.add_list("qm_vpn_gws", tests);
  line.add_list("qm_vpn_blist", disabled_hosts);
}

void add_user_gateway_values(DumpLine& line) {
  if (!is_function_available(ACTIVE_USER_GATEWAYS)) {
    return add_empty(line,
                     "qm_ugw_status qm_ugw_enabled qm_ugw_possible qm_ugw_tunnel qm_ugw_connected "
                     "qm_ugw_presetips qm_ugw_presetnames");
  }
  const auto neighbours = find_tunnel_neighbours();
  const auto mesh_gateways = get_services("mesh");
  const auto hosts = hosts_by_priority(mesh_gateways);
  line.add_flag("qm_ugw_status", !neighbours.empty());
  line.add_flag("qm_ugw_enabled", is_active("qm-usergw"));
  line.add_flag("qm_ugw_possible", has_working_service(mesh_gateways));
  line.add_flag("qm_ugw_tunnel", !trim(ask(ACTIVE_USER_GATEWAYS).output).empty());
  line.add_list("qm_ugw_connected", neighbours);
  line.add_list("qm_ugw_presetips", first_addresses(hosts));
  line.add_list("qm_ugw_presetnames", hosts);
}

}  // namespace qm
