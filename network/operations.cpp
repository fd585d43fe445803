/*
 * Fills the registry with the functions, constants and programs of the network layer, each under
 * the name by which it is called. register_network is the entry point and hands the registry to
 * one helper for each theme. Functions are only stored here, not run, whereas the values of
 * constants are worked out during registration.
 */
#include "network/operations.h"

#include "network/address.h"
#include "network/address_template.h"
#include "network/channels.h"
#include "network/devices.h"
#include "network/dns.h"
#include "network/first_boot.h"
#include "network/interfaces.h"
#include "network/node_directory.h"
#include "network/node_id.h"
#include "network/reachability.h"
#include "network/wireless_repairs.h"
#include "network/wireless_scan.h"
#include "network/workarounds.h"
#include "network/zones.h"
#include "site.h"

namespace qm {
namespace {

void register_node_id(Registry& registry) {
  // The same function fills the address template for node_id.cpp, where get_mesh_address adds the
  // check that the result is a valid address.
  registry.add("get_qm_ip", get_qm_ip);
  registry.add("get_main_ip", get_main_ip);
  registry.add("get_sorted_quelmar_interfaces", get_sorted_quelmar_interfaces);
  registry.add("is_usable_quelmar_id", is_usable_quelmar_id);
  registry.add("set_quelmar_id", set_quelmar_id);
}

void register_interfaces(Registry& registry) {
  registry.add_constant("NETWORK_LOCAL", NETWORK_LOCAL);
  registry.add("get_all_network_interfaces", get_all_network_interfaces);
  registry.add("get_device_of_interface", get_device_of_interface);
  registry.add("get_subdevices_of_interface", get_subdevices_of_interface);
  registry.add("get_current_addresses_of_network", get_current_addresses_of_network);
  registry.add("is_interface_up", is_interface_up);
  registry.add("get_ipv4_of_mac", get_ipv4_of_mac);
  // Takes no arguments and looks itself whether its work is done, so the program can be run again
  // after an upgrade.
  registry.add_program("qm-configure-network", configure_network);
}

void register_zones(Registry& registry) {
  registry.add_constant("ZONE_LOCAL", ZONE_LOCAL);
  registry.add_constant("ZONE_WAN", ZONE_WAN);
  registry.add_constant("ZONE_MESH", ZONE_MESH);
  registry.add("get_zone_interfaces", get_zone_interfaces);
  registry.add("get_zone_raw_devices", get_zone_raw_devices);
  registry.add("is_interface_in_zone", is_interface_in_zone);
  registry.add("is_device_in_zone", is_device_in_zone);
  registry.add("get_zone_of_interface", get_zone_of_interface, verbatim);
  registry.add("get_zone_of_device", get_zone_of_device);
  registry.add("add_zone_forward", add_zone_forward);
  registry.add("add_interface_to_zone", add_interface_to_zone);
  registry.add("del_interface_from_zone", del_interface_from_zone);
  registry.add("delete_firewall_zone", delete_firewall_zone);
  registry.add("update_quelmar_zone_masquerading", update_quelmar_zone_masquerading);
}

void register_reachability(Registry& registry) {
  registry.add_constant("DNS_SERVICE_REFERENCE", site::DNS_SERVICE_REFERENCE);
  // The registry gets the bare number of the duration, without its unit.
  registry.add_constant("DNS_TIMEOUT", DNS_TIMEOUT.count());
  // The URL is built here, once, and not at each use of the constant.
  registry.add_constant("QUELMAR_API_URL", node_directory_url());
  registry.add("is_ipv4", is_ipv4);
  registry.add("is_ipv6", is_ipv6);
  registry.add("query_dns", query_dns);
  registry.add("query_dns_reverse", query_dns_reverse, verbatim);
  registry.add("has_quelmar_dns", has_quelmar_dns);
  // A function pointer carries no default arguments, so the registry has to be told that `tos` may
  // be left out.
  registry.add("get_target_route_interface", get_target_route_interface, last_optional);
  // Takes a whole list as its one parameter, unlike get_target_route_interface, which it calls for
  // each address.
  registry.add("filter_routable_addresses", filter_routable_addresses, from_input);
  // Here the parameter's own type, std::optional, says that the duration may be missing, so no
  // flag is given.
  registry.add("get_ping_time", get_ping_time);
  // Flags combine with "|". This is the variant that joins the hops with commas into one text;
  // get_traceroute_hops, which returns the list, is not registered here.
  registry.add("get_traceroute", get_traceroute, verbatim | last_optional);
}

void register_wireless(Registry& registry) {
  registry.add("is_current_wifi_interface_channel_with_dfs",
               is_current_wifi_interface_channel_with_dfs);
  registry.add("run_iwinfo_scan", run_iwinfo_scan, verbatim);
  registry.add("get_potential_quelmar_scan_results_for_device",
               get_potential_quelmar_scan_results_for_device);
  // A program's name need not resemble its function's. The function can be renamed freely, but a
  // changed string breaks whoever starts the program by it.
  registry.add_program("qm-hostapd-channel-whitelist", restrict_automatic_channels);
  registry.add_program("qm_workaround_wifi_master_hangs", repair_stalled_access_point);
  registry.add_program("qm_workaround_wifi_tdwr_channel_fix", repair_weather_radar_channels);
  registry.add_program("qm_workaround_outdoor_channel_switch", return_to_outdoor_channel);
  registry.add_program("qm-wifi", run_wifi_tool);
  registry.add_program("qm-workarounds", run_workarounds_tool);
}

}  // namespace

// No name occurs in two of the helpers, so their order does not decide which function a name
// stands for.
void register_network(Registry& registry) {
  register_node_id(registry);
  register_interfaces(registry);
  register_zones(registry);
  register_reachability(registry);
  register_wireless(registry);
}

}  // namespace qm
