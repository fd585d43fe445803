// The node's main IPv6 address: the mesh's prefix with an identifier made of a MAC address.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

constexpr int IP6_PREFIX_LENGTH = 64;

/// The network that holds the address. It is not in the mesh zone.
constexpr std::string_view NETWORK_LOOPBACK = "qm_loopback";

/// The bit of a MAC address that an interface identifier inverts.
constexpr std::uint64_t UNIVERSAL_LOCAL_BIT = 0x020000000000;

/// The lowest address of the Ethernet and wireless devices. Fails when none has one.
std::string get_mac_address();

/// Drops the leading zeros of every group but the first and those of zeros only, and contracts the
/// first run of groups "0".
std::string shorten_ipv6_address(std::string_view address);

/// Fails for a malformed MAC address.
std::string convert_mac_to_eui64_address(std::string_view prefix, std::string_view mac,
                                         std::uint64_t inverted_bits = UNIVERSAL_LOCAL_BIT);

/// With its prefix length.
std::string get_main_ipv6_address();

/// Puts the address onto its network and applies `network`, unless it is there.
void configure_ipv6_address();

}  // namespace qm
