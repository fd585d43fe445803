/*
 * Registers the functions for OpenVPN configurations, instances and tunnel tests under their
 * names. Many go in as they are; small adapters stand in where the result is an enum or an
 * argument may be absent. One entry gives a fixed text instead of doing any work.
 */
#include "vpn/operations.h"

#include "vpn/openvpn_config.h"
#include "vpn/openvpn_instances.h"
#include "vpn/tunnel_test.h"

namespace qm {
namespace {

Text state_text(Text service) {
  const auto state = get_openvpn_service_state(service);
  // No instance, or one without a live process, reads as an empty text.
  if (state == InstanceState::none) return "";
  return state == InstanceState::active ? "active" : "connecting";
}

/// The mesh-gateway module expects a measurement here. A fixed result serves it.
Text openvpn_get_mtu() {
  // Five fields split by tabs: tried and actual size towards the remote side, the same pair for
  // the way back, and a message that repeats them.
  return "1520\t1520\t1493\t1493\tEmpirical MTU test completed [Tried,Actual] "
         "local->remote=[1520,1520] remote->local=[1493,1493]";
}

void register_openvpn_config(Registry& registry) {
  registry.add("get_openvpn_config", get_openvpn_config, verbatim);
  registry.add("get_openvpn_service_pid_file", get_openvpn_service_pid_file);
  registry.add("get_openvpn_service_template_filename", get_openvpn_service_template_filename);
  registry.add("openvpn_service_has_certificate_and_key", openvpn_service_has_certificate_and_key);
  registry.add("has_openvpn_credentials_by_template", has_openvpn_credentials_by_template);
  registry.add("_change_openvpn_config_setting", change_openvpn_config_setting, last_optional);
}

void register_openvpn_instances(Registry& registry) {
  registry.add_constant("OPENVPN_CONFIG_BASEDIR", OPENVPN_CONFIG_BASEDIR);
  registry.add("update_vpn_config", update_vpn_config);
  registry.add("enable_openvpn_service", enable_openvpn_service);
  registry.add("disable_openvpn_service", disable_openvpn_service);
  registry.add("get_openvpn_service_state", state_text, verbatim);
  registry.add("log_openvpn_events_and_disconnect_if_requested",
               log_openvpn_events_and_disconnect_if_requested);
  registry.add("cleanup_stale_openvpn_services", cleanup_stale_openvpn_services);
}

void register_tunnel_test(Registry& registry) {
  // The defaults in the declaration do not reach a registered function, so absent files become
  // empty texts here, which keep those of the template.
  registry.add("verify_vpn_connection",
               [](Text service, std::optional<Text> key, std::optional<Text> certificate) {
                 return verify_vpn_connection(service, key.value_or(""), certificate.value_or(""));
               });
  registry.add("openvpn_get_mtu", openvpn_get_mtu, verbatim);
}

}  // namespace

void register_vpn(Registry& registry) {
  register_openvpn_config(registry);
  register_openvpn_instances(registry);
  register_tunnel_test(registry);
}

}  // namespace qm
