#include "lifecycle/restart_log.h"

#include <cmath>

#include "lifecycle/firmware.h"
#include "runtime/banner.h"
#include "runtime/config_store.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/task_queue.h"

namespace qm {
namespace {

constexpr Seconds NTP_QUERY_LIMIT{4};

std::string header_line(std::string_view version) {
  auto line = concat({"- with quelmar firmware ", version, " -"});
  if (line.size() < BANNER_WIDTH) {
    line.insert(0, (BANNER_WIDTH - line.size()) / 2, '-');
    line.resize(BANNER_WIDTH, '-');
  }
  line.front() = ' ';
  return line;
}

/// The banner with a fresh header in the place of an older one and of all that followed it.
std::string with_firmware_header(std::string_view banner, std::string_view version) {
  Strings lines;
  for (const auto& line : split_lines(banner)) {
    if (contains(line, BANNER_MARKER)) break;
    lines.push_back(line);
  }
  append(lines, {header_line(version), " " + std::string(BANNER_WIDTH - 1, '-')});
  return join_lines(lines);
}

/// The mean of the offsets that `ntpd` reported, cut toward zero; nothing without a reply.
std::optional<ClockOffset> parse_time_offset(std::string_view ntpd_output) {
  // Whole microseconds add up exactly, which fractions of a second do not.
  std::int64_t sum_microseconds = 0;
  std::int64_t replies = 0;
  for (const auto& line : split_lines(ntpd_output)) {
    if (const auto seconds = parse_number(before(after(line, "offset:"), " "))) {
      sum_microseconds += std::llround(*seconds * 1e6);
      ++replies;
    }
  }
  if (replies == 0) return std::nullopt;
  return ClockOffset(sum_microseconds / replies / 1000);
}

std::optional<ClockOffset> get_current_time_offset_milliseconds() {
  const auto servers = uci_get_list("system.ntp.server");
  if (servers.empty()) return std::nullopt;
  Strings argv{"ntpd", "-w", "-n", "-q"};
  for (const auto& server : servers) append(argv, {"-p", server});
  return parse_time_offset(Command(argv)
                               .capture_output()
                               .merge_errors()
                               .time_limit(NTP_QUERY_LIMIT, SIGINT)
                               .read_only()
                               .run()
                               .output);
}

}  // namespace

void write_firmware_header() {
  const auto version = get_qm_firmware_version().value_or("");
  replace_file(BANNER_FILE, with_firmware_header(read_text(BANNER_FILE), version));
}

void log_restart_timestamp() {
  const auto offset = get_current_time_offset_milliseconds();
  const auto uptime = get_uptime_seconds();
  if (offset && *offset <= ACCEPTABLE_TIME_OFFSET) {
    add_banner_event("system restart", date_text(now() - uptime));
  } else if (uptime < MAX_UPTIME_SECONDS) {
    schedule_this_program();
  } else {
    add_banner_event("system restart", "(no time retrieved)");
  }
}

}  // namespace qm
