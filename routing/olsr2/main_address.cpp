#include "routing/olsr2/main_address.h"

#include <cstdlib>

#include "network/devices.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/failure.h"
#include "runtime/text.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::size_t MAC_DIGITS = 12;

bool can_lend_mac(const Device& device) {
  return (starts_with(device.name, "eth") || starts_with(device.name, "wlan")) &&
         !device.mac.empty() && device.mac != "00:00:00:00:00:00";
}

std::uint64_t parse_mac(std::string_view mac) {
  const auto digits = replace_all(mac, ":", "");
  if (digits.size() != MAC_DIGITS || !consists_of(digits, HEX_DIGITS)) {
    fail(concat({"'", mac, "' is not a MAC address"}));
  }
  return std::strtoull(digits.c_str(), nullptr, 16);
}

std::string without_leading_zeros(std::string_view address) {
  auto groups = split(address, ':');
  for (std::size_t i = 1; i < groups.size(); ++i) {
    const auto rest = trim_start(groups[i], "0");
    if (consists_of(rest.substr(0, 1), "123456789abcdef")) groups[i] = std::string(rest);
  }
  return join(groups, ":");
}

}  // namespace

std::string get_mac_address() {
  Strings macs;
  for (const auto& device : list_devices()) {
    if (can_lend_mac(device)) macs.push_back(device.mac);
  }
  if (macs.empty()) fail("No Ethernet or wireless device has a MAC address");
  return sorted(macs).front();
}

std::string shorten_ipv6_address(std::string_view address) {
  auto text = without_leading_zeros(address);
  const auto run = text.find(":0:0:");
  if (run == std::string::npos) return text;
  auto last_colon = run;
  while (text.compare(last_colon, 3, ":0:") == 0) last_colon += 2;
  return text.replace(run, last_colon - run, ":");
}

std::string convert_mac_to_eui64_address(std::string_view prefix, std::string_view mac,
                                         std::uint64_t inverted_bits) {
  const auto bits = parse_mac(mac) ^ inverted_bits;
  const auto part = [bits](int shift, unsigned mask) {
    return static_cast<unsigned>(bits >> shift) & mask;
  };
  const auto identifier = format("%04x:%02xff:fe%02x:%04x", part(32, 0xffff), part(24, 0xff),
                                 part(16, 0xff), part(0, 0xffff));
  return shorten_ipv6_address(concat({prefix, ":", identifier}));
}

std::string get_main_ipv6_address() {
  return concat({convert_mac_to_eui64_address(site::IP6_PREFIX_PERM, get_mac_address()), "/",
                 decimal(IP6_PREFIX_LENGTH)});
}

void configure_ipv6_address() {
  const auto address = get_main_ipv6_address();
  const auto section = concat({"network.", NETWORK_LOOPBACK});
  const auto addresses = section + ".ip6addr";
  if (uci_get(addresses) == address) return;
  uci_set(section, "interface");
  uci_set_options(section, {{"proto", "static"}, {"ifname", "lo"}});
  uci_replace_list(addresses, {address});
  apply_changes({"network"});
}

}  // namespace qm
