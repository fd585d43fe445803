// What the node does when the gateway tunnel comes up or goes down.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view MIG_PREFERRED_SERVERS_FILE = "/var/run/mig-tunnel-servers.list";

/// OpenVPN's up and down script; the event is in the environment. It never fails, because OpenVPN
/// would give up the connection.
void handle_tunnel_event();

/// The servers of a type, "DNS" or "NTP", that the gateway pushed; none without an active tunnel.
Strings get_mig_tunnel_servers(std::string_view type);

}  // namespace qm
