#include "runtime/clock.h"

#include <unistd.h>

#include <algorithm>
#include <ctime>

#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/text.h"

namespace qm {

WallTime now() {
  timespec time{};
  ::clock_gettime(CLOCK_REALTIME, &time);
  return WallTime(Seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec));
}

Seconds epoch_seconds(WallTime time) {
  return std::chrono::floor<Seconds>(time.time_since_epoch());
}

std::string format_time(WallTime time, const char* pattern) {
  const auto seconds = static_cast<std::time_t>(epoch_seconds(time).count());
  std::tm local{};
  ::tzset();
  ::localtime_r(&seconds, &local);
  char text[128];
  return {text, std::strftime(text, sizeof text, pattern, &local)};
}

std::string date_text(WallTime time) { return format_time(time, "%a %b %e %H:%M:%S %Z %Y"); }

Seconds get_uptime_seconds() {
  const auto seconds = parse_integer(before(nth_word(read_text("/proc/uptime"), 1), "."));
  if (!seconds) fail("Failed to read /proc/uptime");
  return Seconds(*seconds);
}

Uptime get_uptime_minutes() { return std::chrono::floor<Minutes>(get_uptime_seconds()); }

void sleep_for(Seconds duration) {
  auto left = static_cast<unsigned>(std::clamp<std::int64_t>(duration.count(), 0, INT32_MAX));
  while (left > 0) left = ::sleep(left);
  start_new_generation();
}

}  // namespace qm
