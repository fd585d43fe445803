#include "runtime/timestamps.h"

#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/text.h"

namespace qm {

std::optional<Uptime> parse_uptime(std::string_view text) {
  const auto minutes = parse_integer(text);
  if (!minutes) return std::nullopt;
  return Uptime(*minutes);
}

bool is_timestamp_older_minutes(std::optional<Uptime> stamp, Minutes lifetime) {
  if (!stamp) return true;
  const auto uptime = get_uptime_minutes();
  if (uptime < *stamp) {
    msg_info(concat({"WARNING: Timestamp from future found: ", decimal(stamp->count()),
                     " (minutes since epoch)"}));
  }
  return has_expired(*stamp, lifetime, uptime);
}

bool is_file_timestamp_older_minutes(std::string_view path, Minutes limit) {
  const auto status = file_status(path);
  if (!status) return true;
  const auto file_minute = std::chrono::floor<Minutes>(status->modified);
  const auto this_minute = std::chrono::floor<Minutes>(now());
  return file_minute > this_minute || file_minute + limit < this_minute;
}

}  // namespace qm
