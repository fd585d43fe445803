// The status page's row of OLSRv2 neighbours.
#pragma once

#include "web/request.h"
#include "web/response.h"

namespace qm {

Response status_neighbors_olsr2(const Request& request);

}  // namespace qm
