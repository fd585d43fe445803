// When uptime stamps and files count as too old.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/clock.h"

namespace qm {

/// A stored stamp; nothing when the text is not a whole number.
std::optional<Uptime> parse_uptime(std::string_view text);

/// True from `stamp + lifetime` on, and for a stamp in the future, which a reboot leaves behind.
constexpr bool has_expired(Uptime stamp, Minutes lifetime, Uptime now) {
  return now >= stamp + lifetime || now < stamp;
}

/// `has_expired` at the present uptime, with a warning for a stamp in the future. A missing stamp
/// counts as expired.
bool is_timestamp_older_minutes(std::optional<Uptime> stamp, Minutes lifetime);

/// Compares the numbers of the wall-clock minutes: true when the file's lies more than `limit`
/// back or in the future, and when the file is missing.
bool is_file_timestamp_older_minutes(std::string_view path, Minutes limit);

}  // namespace qm
