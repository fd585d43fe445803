// The tables that olsrd tells through its txtinfo plugin.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qm {

/// The lines of an answer without table titles, empty lines and the first table's column titles.
std::string txtinfo_rows(std::string_view answer);

/// Whether the row begins with a digit, as the rows of routes, links and neighbours do.
bool is_address_row(std::string_view row);

/// The `txtinfo_rows` of olsrd's answer; for "con" and "all" the answer as it came. A silent daemon
/// yields an empty text, and an error message unless the node is still booting.
std::string request_olsrd_txtinfo(std::string_view request);

struct OlsrInterface {
  std::string device;
  std::string address;
};

/// From the rows of the answer to "int".
std::vector<OlsrInterface> parse_olsr_interfaces(std::string_view rows);

/// The interfaces that olsrd runs on.
std::vector<OlsrInterface> get_olsr_interfaces();

}  // namespace qm
