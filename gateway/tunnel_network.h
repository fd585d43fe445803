// The tunnel's place in the network and in the firewall, and the ports that gateways lead into it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

constexpr std::string_view ZONE_TUNNEL = "qm_vpn";
constexpr std::string_view NETWORK_TUNNEL = "qm_vpn";

/// The first-boot step: creates what is missing of the network, the zone and its rules.
void configure_tunnel_network();

/// The common name of the node's certificate.
std::optional<std::string> get_client_cn();

struct PortRange {
  int first;
  int last;
};

/// The first and the last port, separated by a tab.
std::string to_text(const PortRange& range);

/// The ten ports that belong to a common name in the mesh's domain; nothing for any other name.
std::optional<PortRange> port_range_of(std::string_view common_name, std::string_view domain);

/// The same with a log entry in the place of a missing range; by default for the node's own name.
std::optional<PortRange> get_mig_port_forward_range(std::string_view common_name);

}  // namespace qm
