#include "gateway/gateway_check.h"

#include "gateway/connections.h"
#include "gateway/selection.h"
#include "gateway/settings.h"
#include "runtime/library.h"
#include "runtime/optional_modules.h"
#include "runtime/task_queue.h"
#include "services/test_cycle.h"
#include "vpn/openvpn_config.h"
#include "vpn/openvpn_instances.h"
#include "vpn/tunnel_test.h"

namespace qm {
namespace {

constexpr Seconds EARLY_CHECK_INTERVAL{100};
constexpr int EARLY_CHECK_COUNT = 6;

bool may_connect() {
  return is_qm_module_installed_and_enabled(GATEWAY_MODULE) && has_mig_openvpn_credentials();
}

void queue_check() { schedule_task("qm-function update_mig_connection_status"); }

}  // namespace

bool has_mig_openvpn_credentials() {
  return has_openvpn_credentials_by_template(MIG_OPENVPN_CONFIG_TEMPLATE_FILE);
}

void verify_mig_gateways() {
  run_cyclic_service_tests(
      get_gateways(),
      [](const ServiceRecord& gateway) { return verify_vpn_connection(gateway.name()); },
      Minutes(get_qm_openvpn_number("test_period_minutes")),
      get_qm_openvpn_number("test_max_fail_attempts"));
}

bool update_mig_connection_status() {
  if (may_connect()) verify_mig_gateways();
  // Tests can take minutes. Were the module switched off meanwhile, no later check would end a
  // tunnel that this one starts.
  if (!is_qm_module_installed_and_enabled(GATEWAY_MODULE)) {
    disable_qm_openvpn();
    return true;
  }
  return !has_mig_openvpn_credentials() || find_and_select_best_gateway(false);
}

void request_gateway_check() {
  if (may_connect()) queue_check();
}

void connect_quickly() {
  cleanup_stale_openvpn_services();
  if (!may_connect()) return;
  queue_check();
  for (int round = 1; round <= EARLY_CHECK_COUNT; ++round) {
    call_later_in_background(round * EARLY_CHECK_INTERVAL, queue_check);
  }
}

bool run_gateway_hook(std::string_view package) {
  return package != GATEWAY_MODULE || run_operation("update_mig_connection_status", {});
}

}  // namespace qm
