// olsrd's links, as the status page lists them.
#pragma once

#include "runtime/text.h"

namespace qm {

/// One line for each link: neighbour, devices, LQ, NLQ, ETX and, once there is a route cache, the
/// number of routes through it.
Strings get_olsr_neighbours();

}  // namespace qm
