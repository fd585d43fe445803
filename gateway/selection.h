// Choosing the gateway that gets the tunnel.
#pragma once

#include <cstdint>
#include <optional>

#include "runtime/clock.h"

namespace qm {

/// What counts of a working gateway when it is compared with another.
struct Contender {
  std::int64_t priority = 0;
  std::optional<Uptime> outranked_since;
};

/// What one gateway check concludes when the current gateway is not the best one.
enum class Verdict { keep, start_countdown, keep_counting, switch_now };

/// A better gateway must stay better for a while: every switch drops the users' connections.
Verdict judge(const Contender& current, const Contender& best, Uptime now, Minutes patience);

/// Leads the tunnel to the best gateway whose last test passed; with `force` without waiting.
/// False when a tunnel should start but cannot, for want of a key or certificate.
bool find_and_select_best_gateway(bool force);

}  // namespace qm
