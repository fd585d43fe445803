#include "routing/txtinfo.h"

#include "routing/daemon_client.h"
#include "runtime/clock.h"
#include "runtime/log.h"
#include "runtime/text.h"

namespace qm {
namespace {

/// The status page is often requested before olsrd is up, which is no error.
constexpr Seconds BOOT_TIME{180};

bool is_title(std::string_view line) { return starts_with(line, "Table: "); }

}  // namespace

std::string txtinfo_rows(std::string_view answer) {
  while (!answer.empty() && !is_title(take_line(answer))) continue;
  while (!answer.empty() && is_title(take_line(answer))) continue;
  std::string rows;
  rows.reserve(answer.size());
  while (!answer.empty()) {
    const auto line = take_line(answer);
    if (!line.empty() && !is_title(line)) rows.append(line).push_back('\n');
  }
  return rows;
}

bool is_address_row(std::string_view row) { return consists_of(row.substr(0, 1), DIGITS); }

std::string request_olsrd_txtinfo(std::string_view request) {
  auto answer = ask_olsrd(request);
  if (!answer.complete && get_uptime_seconds() >= BOOT_TIME) {
    msg_error("request_olsrd_txtinfo: olsrd is not responding");
  }
  if (request == "con" || request == "all") return std::move(answer.text);
  return txtinfo_rows(answer.text);
}

std::vector<OlsrInterface> parse_olsr_interfaces(std::string_view rows) {
  std::vector<OlsrInterface> interfaces;
  for (const auto& row : split_lines(rows)) {
    interfaces.push_back({std::string(nth_word(row, 1)), std::string(nth_word(row, 5))});
  }
  return interfaces;
}

std::vector<OlsrInterface> get_olsr_interfaces() {
  return parse_olsr_interfaces(request_olsrd_txtinfo("int"));
}

}  // namespace qm
