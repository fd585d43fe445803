#include "gateway/connections.h"

#include "gateway/settings.h"
#include "runtime/change_hooks.h"
#include "runtime/failure.h"
#include "vpn/openvpn_instances.h"

namespace qm {
namespace {

template <InstanceState state>
bool is_in_state(const ServiceRecord& gateway) {
  return get_openvpn_service_state(gateway.name()) == state;
}

}  // namespace

Services get_gateways() { return get_services(GATEWAY_SERVICE_TYPE); }

Services get_active_mig_connections() {
  return filter_services(get_gateways(), is_in_state<InstanceState::active>);
}

Services get_starting_mig_connections() {
  return filter_services(get_gateways(), is_in_state<InstanceState::connecting>);
}

bool select_mig_connection(std::string_view wanted) {
  bool exists = false;
  for (const auto& gateway : get_gateways()) {
    gateway.set(SWITCH_CANDIDATE_TIMESTAMP, "");
    if (gateway.name() == wanted) {
      exists = true;
    } else {
      succeeds([&] { disable_openvpn_service(gateway.name()); });
    }
  }
  // All tunnels use one device, so the new one can only start when the old one is gone.
  return !exists || enable_openvpn_service(wanted);
}

void disable_qm_openvpn() {
  bool disabled_any = false;
  for (const auto list : {get_active_mig_connections, get_starting_mig_connections}) {
    for (const auto& gateway : list()) {
      disable_openvpn_service(gateway.name());
      disabled_any = true;
    }
  }
  if (disabled_any) apply_changes({"openvpn"});
}

std::optional<Minutes> get_mig_connection_test_age(const ServiceRecord& gateway) {
  const auto tested = gateway.get_uptime("status_timestamp");
  if (!tested) return std::nullopt;
  return get_uptime_minutes() - *tested;
}

void reset_mig_connection_test_timestamp(const ServiceRecord& gateway) {
  gateway.set("status_timestamp", "");
}

void reset_all_mig_connection_test_timestamps() {
  for (const auto& gateway : get_gateways()) reset_mig_connection_test_timestamp(gateway);
}

}  // namespace qm
