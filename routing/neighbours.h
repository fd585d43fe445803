// olsrd's links, as the status page lists them.
#pragma once

#include <string_view>
#include <vector>

#include "routing/txtinfo.h"
#include "runtime/text.h"

namespace qm {

/// One line for each link among the rows of the answer to "lin": neighbour, devices, LQ, NLQ, ETX,
/// with each control character turned into "?".
Strings describe_olsr_links(std::string_view rows, const std::vector<OlsrInterface>& interfaces);

/// Those lines for the present links, and once there is a route cache, the number of routes through
/// each.
Strings get_olsr_neighbours();

}  // namespace qm
