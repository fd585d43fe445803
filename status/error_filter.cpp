#include "status/error_filter.h"

#include <fnmatch.h>

#include <algorithm>

#include "runtime/failure.h"
#include "runtime/process.h"

namespace qm {
namespace {

/// A browser abandoned a page. The next line is the report of the operation that this cut short.
constexpr std::string_view ABANDONED_REQUEST = "uhttpd*: sh: write error: Broken pipe";

/// Wildcard patterns, which cost the router a fraction of what regular expressions would.
constexpr std::string_view HARMLESS_MESSAGES[] = {
    // Reads that the web interface abandoned, and errors that it has shown already.
    "trapped*get_service_as_csv",
    "__main__ get_variable ",
    "Collected errors:",
    // OpenVPN starts at boot before its configuration is there, perhaps without one of its options.
    "openvpn*Error opening configuration file",
    "openvpn*Exiting due to fatal error",
    "openvpn*Options error*explicit-exit-notify",
    // Lost tunnels and failed attempts, which the connection log records.
    "openvpn*soft,tls-error",
    "openvpn*TLS Error",
    "openvpn*Network is unreachable",
    // Reordered packets, lost packets and a stale route while a tunnel comes up.
    "openvpn*Authenticate/Decrypt packet error",
    "RTNETLINK answers: Network is unreachable",
    "ERROR: Linux route add command failed",
    // olsrd starts before its interfaces, and always misses a tunnel module.
    "olsrd*startup-error",
    "olsrd*Interface*not found",
    "olsrd*olsrd_setup_smartgw_rules",
    // The watchdog restarts olsrd.
    "olsrd: ERROR: there is already an IPv4 instance of olsrd running",
    "nc: short write",
    // olsrd2 starts, and looks for the kernel's settings under names that are no devices.
    "olsrd2: wrote *olsrd2_dev",
    "cannot open proc entry /proc/sys/net/ipv4/conf/none/",
    "cannot open proc entry /proc/sys/net/ipv4/conf/qm_",
    "WARN(os_interface)*Could not disable the IP spoof filter",
    "WARN(os_interface)*Could not disable ICMP redirects",
    // A dropped login, and a speed measurement shortly after the boot.
    "dropbear*Connection reset by peer",
    "wget: can?t connect to remote host",
    // Services that are not configured, and a node without a radio.
    "ucarp",
    "ddns-scripts*myddns_ipv[46]",
    "nl80211 not found",
    // Drivers that work all the same.
    "MediaTek Nand driver init, version v* Fix AHB virt2phys error",
    "ath10k_pci 0000:00:00?0: Direct firmware load for ath10k/pre-cal-pci-0000:00:00?0?bin failed "
    "with error -2",
    "kern?err kernel:*print_req_error: I/O error, dev loop0, sector ",
};

/// A wildcard pattern that may match anywhere in a line.
class Wildcard {
 public:
  Wildcard(std::string_view pattern)
      : literal_start_(pattern.substr(0, pattern.find_first_of("*?["))),
        anywhere_(concat({"*", pattern, "*"})) {}

  bool occurs_in(std::string_view line) const {
    const auto start = line.find(literal_start_);
    return start != std::string_view::npos &&
           ::fnmatch(anywhere_.c_str(), std::string(line.substr(start)).c_str(), 0) == 0;
  }

 private:
  /// Rules out most lines at a glance.
  std::string_view literal_start_;
  std::string anywhere_;
};

bool sounds_alarming(std::string_view line) {
  std::string lower_case(line);
  for (char& c : lower_case) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return contains(lower_case, "error") || contains(lower_case, "crash");
}

Strings find_potential_errors(std::string_view log) {
  const Wildcard abandoned_request(ABANDONED_REQUEST);
  const std::vector<Wildcard> harmless(std::begin(HARMLESS_MESSAGES), std::end(HARMLESS_MESSAGES));
  Strings errors;
  while (!log.empty()) {
    const auto line = take_line(log);
    if (!sounds_alarming(line)) continue;
    const auto hides = [line](const Wildcard& message) { return message.occurs_in(line); };
    if (hides(abandoned_request)) {
      take_line(log);
    } else if (std::none_of(harmless.begin(), harmless.end(), hides)) {
      errors.emplace_back(line);
    }
  }
  return errors;
}

}  // namespace

Strings get_potential_error_messages(std::optional<int> max_lines) {
  if (max_lines && *max_lines < 0) fail("The number of lines must not be negative");
  auto errors = find_potential_errors(query({"logread"}));
  return max_lines ? last_items(std::move(errors), *max_lines) : errors;
}

}  // namespace qm
