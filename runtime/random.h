// Random numbers for spreading work over time and over the nodes.
#pragma once

#include <cstdint>

namespace qm {

/// A number from 1000000 to 1999999, modulo `range`, which must be positive.
std::int64_t get_random(std::int64_t range);

}  // namespace qm
