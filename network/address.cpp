/*
 * Sorts texts into addresses and host names. Some checks look only at the characters, others ask
 * `inet_pton` for an exact reading, and `is_host` combines such a reading with the rules for
 * names. It picks one branch by the characters it finds, so a text that fails as an address is not
 * tried again as a name.
 */
#include "network/address.h"

#include <arpa/inet.h>

#include <algorithm>

#include "runtime/text.h"

namespace qm {
namespace {

bool has_sound_prefix_length(std::string_view text) {
  return !contains(text, "/") || consists_of(after(text, "/"), DIGITS);
}

constexpr std::size_t MAX_HOST_NAME_LENGTH = 253;
constexpr std::size_t MAX_LABEL_LENGTH = 63;
constexpr std::size_t MAX_IPV4_NUMBERS = 4;

/// Whether the resolver could read this as an IPv4 address: one to four numbers, each decimal,
/// octal or hexadecimal ("0x" alone counts as 0), whatever their values. That spares the name from
/// the differences between one C library's reader and another's.
bool reads_as_ipv4_number(const Strings& labels) {
  // For example, "0x7f.1" reads as two numbers and is refused as a name, while "0x7f.example" is
  // not, because its second label is no number.
  return labels.size() <= MAX_IPV4_NUMBERS &&
         std::all_of(labels.begin(), labels.end(), [](std::string_view label) {
           if (starts_with(label, "0x") || starts_with(label, "0X")) {
             label.remove_prefix(2);
             return label.empty() || consists_of(label, HEX_DIGITS);
           }
           return consists_of(label, DIGITS);
         });
}

bool is_host_name(std::string_view text) {
  const auto labels = split(text, '.');
  return text.size() <= MAX_HOST_NAME_LENGTH && !reads_as_ipv4_number(labels) &&
         std::all_of(labels.begin(), labels.end(), [](const auto& label) {
           return label.size() <= MAX_LABEL_LENGTH && is_alphanumeric(label, "-") &&
                  label.front() != '-';
         });
}

bool is_valid_address(int family, std::string_view text) {
  // An `in6_addr` has room for the result of either family. The copy supplies the terminating zero
  // that `inet_pton` needs and a view may lack.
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

bool is_host(std::string_view text) {
  // Digits and dots alone must form a full dotted quad, so "127.1" is refused here and never
  // reaches the rules for names.
  if (consists_of(text, "0123456789.")) return is_valid_ipv4_address(text);
  if (contains(text, ":")) return is_alphanumeric(text, ":.") && is_valid_ipv6_address(text);
  return is_host_name(text);
}

bool is_safe_host_argument(std::string_view text) { return !text.empty() && text.front() != '-'; }

}  // namespace qm
