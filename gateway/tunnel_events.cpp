#include "gateway/tunnel_events.h"

#include "gateway/connections.h"
#include "gateway/gateway_check.h"
#include "gateway/settings.h"
#include "routing/routing_tables.h"
#include "runtime/environment.h"
#include "runtime/error_context.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/process.h"
#include "services/upstream_servers.h"
#include "vpn/openvpn_instances.h"

namespace qm {
namespace {

/// "<type> <value>" for each "dhcp-option" among the options that the gateway pushed.
Strings read_pushed_servers() {
  Strings lines;
  for (int number = 1;; ++number) {
    const auto option = environment_value(format("foreign_option_%d", number).c_str());
    if (option.empty()) return lines;
    if (nth_word(option, 1) == "dhcp-option") {
      lines.push_back(concat({nth_word(option, 2), " ", nth_word(option, 3)}));
    }
  }
}

void route_uplink_through_tunnel() {
  Command({"ip", "route", "replace", "default", "via", environment_value("route_vpn_gateway"),
           "table", ROUTING_TABLE_QM_UPLINK})
      .run();
  Command({"ip", "route", "replace", "throw", "default", "table", ROUTING_TABLE_QM_UPLINK, "tos",
           TOS_NON_TUNNEL})
      .discard_errors()
      .run();
}

void refresh_upstream_servers() {
  update_dns_servers();
  update_ntp_servers();
}

void monitor_host(std::string_view address, std::string_view label) {
  run_operation("add_monitoring_multiping_host", {std::string(address), std::string(label)});
}

void handle_up() {
  route_uplink_through_tunnel();
  replace_file(MIG_PREFERRED_SERVERS_FILE, join_lines(read_pushed_servers()));
  refresh_upstream_servers();
  if (!is_qm_module_installed_and_enabled("qm-monitoring")) return;
  const auto public_address = environment_value("trusted_ip");
  monitor_host(environment_value("route_network_1"), "gateway");
  monitor_host(public_address.empty() ? environment_value("trusted_ip6") : public_address, "ugw");
}

void handle_down() {
  request_gateway_check();
  remove_file(MIG_PREFERRED_SERVERS_FILE);
  refresh_upstream_servers();
}

bool run_actions() {
  const auto script_type = environment_value("script_type");
  if (script_type == "up") handle_up();
  if (script_type == "down") handle_down();
  return true;
}

}  // namespace

void handle_tunnel_event() {
  // OpenVPN hands its scripts a short search path, or none.
  complete_search_path();
  exit_status_of([] {
    log_openvpn_events_and_disconnect_if_requested("mig-openvpn-connections");
    return true;
  });
  exit_status_of([] {
    return Command::forked([] { return exit_status_of(run_actions); })
        .output_to(log_sink("mig-updown"))
        .merge_errors()
        .run()
        .ok();
  });
}

Strings get_mig_tunnel_servers(std::string_view type) {
  Strings servers;
  for (const auto& line : read_lines(MIG_PREFERRED_SERVERS_FILE)) {
    const auto server = nth_word(line, 2);
    if (nth_word(line, 1) == type && !server.empty()) servers.emplace_back(server);
  }
  if (!servers.empty() && get_active_mig_connections().empty()) servers.clear();
  return servers;
}

}  // namespace qm
