#include "network/address.h"

#include <arpa/inet.h>

#include <algorithm>

#include "runtime/text.h"

namespace qm {
namespace {

bool has_sound_prefix_length(std::string_view text) {
  return !contains(text, "/") || consists_of(after(text, "/"), DIGITS);
}

bool is_valid_address(int family, std::string_view text) {
  in6_addr address{};
  return ::inet_pton(family, std::string(text).c_str(), &address) == 1;
}

}  // namespace

bool is_ipv4(std::string_view text) {
  const auto groups = split(before(text, "/"), '.');
  return groups.size() == 4 && has_sound_prefix_length(text) &&
         std::all_of(groups.begin(), groups.end(),
                     [](const auto& group) { return consists_of(group, DIGITS); });
}

bool is_ipv6(std::string_view text) {
  return consists_of(before(text, "/"), concat({HEX_DIGITS, ":"})) && has_sound_prefix_length(text);
}

bool is_valid_ipv4_address(std::string_view text) { return is_valid_address(AF_INET, text); }

bool is_valid_ipv6_address(std::string_view text) { return is_valid_address(AF_INET6, text); }

bool is_host_name(std::string_view text) {
  const auto labels = split(text, '.');
  return std::all_of(labels.begin(), labels.end(), [](const auto& label) {
    return is_alphanumeric(label, "-") && label.front() != '-';
  });
}

bool is_safe_host_argument(std::string_view text) { return !text.empty() && text.front() != '-'; }

}  // namespace qm
