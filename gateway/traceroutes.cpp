#include "gateway/traceroutes.h"

#include "gateway/connections.h"
#include "gateway/node_lookup.h"
#include "network/node_directory.h"
#include "network/reachability.h"
#include "runtime/descriptor.h"
#include "runtime/dict_file.h"
#include "runtime/environment.h"
#include "runtime/log.h"

namespace qm {
namespace {

constexpr int IPV4_COLUMN_WIDTH = 15;
constexpr int IPV6_COLUMN_WIDTH = 39;

/// Not used through a record: a host that is named like a persistent attribute would turn the cache
/// into a service.
std::string cache_file() { return concat({VOLATILE_SERVICE_STATUS_DIR, "/", TRACEROUTE_FILENAME}); }

}  // namespace

void update_traceroute_gw_cache() {
  Strings hosts;
  for (const auto& gateway : get_gateways()) {
    if (!gateway.host().empty()) hosts.push_back(gateway.host());
  }
  for (const auto& host : sorted_unique(hosts)) {
    set_file_dict_values(cache_file(), {{host, get_traceroute(host)}});
  }
  msg_info("updating traceroute to gateway servers");
}

std::string get_traceroute_csv(const ServiceRecord& gateway) {
  return get_file_dict_value(cache_file(), gateway.host());
}

bool run_named_traceroute(std::string_view address) {
  if (address.empty()) {
    print_error(concat({"Bad parameter! IP as parameter is needed.\ne.g.\n      ", program_name(),
                        " 192.168.0.33\n"}));
    return false;
  }
  const int width = contains(address, ":") ? IPV6_COLUMN_WIDTH : IPV4_COLUMN_WIDTH;
  int position = 0;
  // What the directory answers reaches the operator's terminal, where an escape sequence would act
  // and a line break would forge a row.
  for (const auto& hop : get_traceroute_hops(address)) {
    const auto main_ip = get_main_ip_for_ip(hop);
    print(format(" %2d | %-*s | %-7s | %s\n", ++position, width, printable(hop).c_str(),
                 printable(get_name_for_main_ip(main_ip)).c_str(),
                 printable(get_location_for_main_ip(main_ip).value_or("")).c_str()));
  }
  return true;
}

}  // namespace qm
