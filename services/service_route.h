// The way that packets take to a service.
#pragma once

#include <string_view>

#include "services/service_record.h"

namespace qm {

/// Whether the route to its host leaves through a device of the WAN zone. Without a type of service
/// the lookup passes the gateway tunnel by, where there is one.
bool is_service_routed_via_wan(const ServiceRecord& service, std::string_view tos = {});

}  // namespace qm
