// The ways through the mesh to the gateways and to other nodes.
#pragma once

#include <string>
#include <string_view>

#include "services/service_record.h"

namespace qm {

/// The cache's name among the volatile service records.
constexpr std::string_view TRACEROUTE_FILENAME = "traceroute_gw_cache";

/// Traces the way to the host of every gateway, which is too slow for a web request.
void update_traceroute_gw_cache();

/// The cached hops to the gateway's host, joined by commas.
std::string get_traceroute_csv(const ServiceRecord& gateway);

/// The tool `traceroute-qmx`, which names the node behind each hop.
bool run_named_traceroute(std::string_view address);

}  // namespace qm
