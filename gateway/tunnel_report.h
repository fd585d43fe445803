// The gateway client's share of a report.
#pragma once

namespace qm {

/// Writes the routes and pings through the tunnel, and the settings, into the current directory.
void write_tunnel_report();

}  // namespace qm
