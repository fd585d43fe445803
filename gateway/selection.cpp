#include "gateway/selection.h"

#include <cmath>

#include "gateway/connections.h"
#include "gateway/settings.h"
#include "network/reachability.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/timestamps.h"
#include "services/service_order.h"
#include "services/test_cycle.h"
#include "site.h"
#include "vpn/openvpn_instances.h"

namespace qm {
namespace {

/// A tunnel that is just starting gets this long to bring its route.
constexpr Seconds ROUTE_GRACE_PERIOD{20};

/// Among the working gateways: the best, and the best with a tunnel. A name is empty for none.
struct Ranking {
  std::string best;
  std::string current;
};

Ranking rank_gateways() {
  Ranking ranking;
  for (const auto& gateway : sort_services_by_priority(filter_usable_services(get_gateways()))) {
    if (health_of(gateway) != Health::working) {
      msg_debug(concat({gateway.host(), " did not pass the last test"}));
      continue;
    }
    if (ranking.best.empty()) ranking.best = gateway.name();
    if (get_openvpn_service_state(gateway.name()) != InstanceState::none) {
      ranking.current = gateway.name();
      break;
    }
  }
  return ranking;
}

bool gets_default_route() {
  if (get_target_route_interface(site::DEFAULT_ROUTE_PROBE)) return true;
  sleep_for(ROUTE_GRACE_PERIOD);
  return get_target_route_interface(site::DEFAULT_ROUTE_PROBE).has_value();
}

void look_after_best(const ServiceRecord& current) {
  if (!gets_default_route()) {
    msg_info("Missing default route detected - restarting openvpn");
    Command({"/etc/init.d/openvpn", "restart"}).run();
    return;
  }
  msg_debug(concat({"Current gateway (", current.name(), ") is still the best choice"}));
  current.set(SWITCH_CANDIDATE_TIMESTAMP, "");
}

Contender contender_of(const ServiceRecord& gateway) {
  return {std::llround(get_service_priority(gateway, get_service_sorting())),
          gateway.get_uptime(SWITCH_CANDIDATE_TIMESTAMP)};
}

bool is_time_to_switch(const ServiceRecord& current, const ServiceRecord& best) {
  const auto uptime = get_uptime_minutes();
  const Minutes patience(get_qm_openvpn_number("vpn_bettergateway_timeout"));
  const auto timeout = decimal(patience.count());
  switch (judge(contender_of(current), contender_of(best), uptime, patience)) {
    case Verdict::keep:
      msg_debug("Keeping current gateway since the best gateway has the same priority");
      return false;
    case Verdict::start_countdown:
      current.set(SWITCH_CANDIDATE_TIMESTAMP, decimal(uptime.count()));
      msg_debug(concat(
          {"Starting to count down until the switching timer reaches ", timeout, " minutes"}));
      return false;
    case Verdict::keep_counting:
      msg_debug(concat({"Counting down further until we reach ", timeout, " minutes"}));
      return false;
    case Verdict::switch_now: break;
  }
  return true;
}

}  // namespace

Verdict judge(const Contender& current, const Contender& best, Uptime now, Minutes patience) {
  if (current.priority == best.priority) return Verdict::keep;
  if (!current.outranked_since) return Verdict::start_countdown;
  return has_expired(*current.outranked_since, patience, now) ? Verdict::switch_now
                                                              : Verdict::keep_counting;
}

bool find_and_select_best_gateway(bool force) {
  msg_debug("Trying to find a better gateway");
  const auto [best, current] = rank_gateways();
  if (best.empty()) {
    msg_debug("There is still no usable gateway around");
    return true;
  }
  if (current == best) {
    look_after_best(ServiceRecord(current));
    return true;
  }
  msg_debug(concat({"Current (", current, ") / best (", best, ")"}));
  if (!current.empty() && !force &&
      !is_time_to_switch(ServiceRecord(current), ServiceRecord(best))) {
    return true;
  }
  msg_debug(concat({"Switching gateway from ", current, " to ", best}));
  return select_mig_connection(best);
}

}  // namespace qm
