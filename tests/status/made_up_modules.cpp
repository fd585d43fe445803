// What the optional modules answer, among them those that this firmware does not carry.
#include "runtime/failure.h"
#include "runtime/registry.h"

void qm_register_module(qm::Registry& registry) {
  using qm::Strings;
  registry.add("get_main_ipv6_address", [] { return "fd00::1/64"; });
  registry.add("is_captive_portal_running", [] { return true; });
  registry.add("get_client_cn", [] { qm::fail("unreadable certificate"); });
  registry.add("get_active_mig_connections", [] { return Strings{"gw_a", "gw_b"}; });
  registry.add("get_mig_connection_test_age",
               [](std::string_view name) { return name == "gw_a" ? Strings{"7"} : Strings{}; });
  registry.add("get_active_ugw_connections", [] { return Strings{"mesh_a"}; });
  registry.add_constant("MESH_OPENVPN_DEVICE_PREFIX", "wlan");
}
