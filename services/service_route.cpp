#include "services/service_route.h"

#include "network/reachability.h"
#include "network/zones.h"
#include "runtime/library.h"
#include "runtime/log.h"

namespace qm {

bool is_service_routed_via_wan(const ServiceRecord& service, std::string_view tos) {
  const auto host = service.host();
  const auto mark = tos.empty() ? find_constant("TOS_NON_TUNNEL").value_or("") : std::string(tos);
  const auto device = get_target_route_interface(host, mark).value_or("");
  if (is_device_in_zone(device, ZONE_WAN)) {
    msg_debug(concat({"target '", host, "' routing through wan device: ", device}));
    return true;
  }
  msg_debug(concat({"warning: target '", host, "' is routed via interface '", device, "' (zone '",
                    get_zone_of_device(device).value_or(""),
                    "') instead of the expected WAN zone (", ZONE_WAN, ")"}));
  return false;
}

}  // namespace qm
