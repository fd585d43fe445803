#include "gateway/operations.h"

#include "gateway/connections.h"
#include "gateway/gateway_check.h"
#include "gateway/node_lookup.h"
#include "gateway/selection.h"
#include "gateway/settings.h"
#include "gateway/traceroutes.h"
#include "gateway/tunnel_events.h"
#include "gateway/tunnel_network.h"
#include "gateway/tunnel_report.h"
#include "gateway/vpn_status.h"
#include "network/node_directory.h"
#include "runtime/config_package.h"
#include "runtime/task_queue.h"

namespace qm {
namespace {

void register_settings(Registry& registry) {
  registry.add_constant("MIG_OPENVPN_DIR", MIG_OPENVPN_DIR);
  registry.add_constant("MIG_OPENVPN_CONFIG_TEMPLATE_FILE", MIG_OPENVPN_CONFIG_TEMPLATE_FILE);
  registry.add_constant("QM_OPENVPN_DEFAULTS_FILE", QM_OPENVPN_DEFAULTS_FILE);
  registry.add_constant("DEFAULT_MIG_PORT", DEFAULT_MIG_PORT);
  registry.add_constant("TOS_NON_TUNNEL", TOS_NON_TUNNEL);
  registry.add("get_qm_openvpn_default", get_qm_openvpn_default, verbatim);
}

void register_connections(Registry& registry) {
  registry.add("get_active_mig_connections", get_active_mig_connections);
  registry.add("get_starting_mig_connections", get_starting_mig_connections);
  registry.add("select_mig_connection", select_mig_connection, last_optional);
  registry.add("disable_qm_openvpn", disable_qm_openvpn);
  registry.add("get_mig_connection_test_age", get_mig_connection_test_age);
  registry.add("reset_mig_connection_test_timestamp", reset_mig_connection_test_timestamp);
  registry.add("reset_all_mig_connection_test_timestamps",
               reset_all_mig_connection_test_timestamps);
}

void register_check(Registry& registry) {
  registry.add("has_mig_openvpn_credentials", has_mig_openvpn_credentials);
  registry.add("verify_mig_gateways", verify_mig_gateways);
  registry.add("update_mig_connection_status", update_mig_connection_status);
  registry.add(
      "find_and_select_best_gateway",
      [](Text force) { return find_and_select_best_gateway(!force.empty() && uci_is_true(force)); },
      last_optional);
  registry.add_program("qm_mig_gateway_check", request_gateway_check);
  registry.add_program("mig_connect_quickly", connect_quickly);
  registry.add_program("110-qm-openvpn", run_gateway_hook);
}

void register_tunnel(Registry& registry) {
  registry.add_constant("MIG_PREFERRED_SERVERS_FILE", MIG_PREFERRED_SERVERS_FILE);
  registry.add_constant("ZONE_TUNNEL", ZONE_TUNNEL);
  registry.add_constant("NETWORK_TUNNEL", NETWORK_TUNNEL);
  registry.add("get_mig_tunnel_servers", get_mig_tunnel_servers);
  registry.add("get_client_cn", get_client_cn);
  registry.add("get_mig_port_forward_range", get_mig_port_forward_range, last_optional);
  registry.add_program("mig_openvpn_updown", handle_tunnel_event);
  registry.add_program("qm-openvpn-init", configure_tunnel_network);
}

void register_tools(Registry& registry) {
  registry.add_constant("TRACEROUTE_FILENAME", TRACEROUTE_FILENAME);
  registry.add("request_field_from_api", request_field_from_api);
  registry.add("get_main_ip_for_ip", get_main_ip_for_ip);
  registry.add("get_name_for_main_ip", get_name_for_main_ip);
  registry.add("get_location_for_main_ip", get_location_for_main_ip);
  registry.add("update_traceroute_gw_cache", update_traceroute_gw_cache);
  registry.add("get_traceroute_csv", get_traceroute_csv, verbatim);
  registry.add_program("qm_update_traceroute",
                       [] { schedule_task("qm-function update_traceroute_gw_cache"); });
  registry.add_program("traceroute-qmx", run_named_traceroute, last_optional);
  registry.add_program("vpn_status", run_vpn_status);
  registry.add_program("qm-openvpn-report", write_tunnel_report);
}

}  // namespace

void register_gateway(Registry& registry) {
  register_settings(registry);
  register_connections(registry);
  register_check(registry);
  register_tunnel(registry);
  register_tools(registry);
}

}  // namespace qm
