// The periodic gateway check, and the occasions that start it.
#pragma once

#include <string_view>

namespace qm {

bool has_mig_openvpn_credentials();

/// One cycle of tests over the gateways.
void verify_mig_gateways();

/// The check: tests the gateways and selects one, or ends the tunnels of a disabled module. Its
/// answer is that of the selection.
bool update_mig_connection_status();

/// Queues the check if the module is active and the node has its key and certificate.
void request_gateway_check();

/// The boot job: clears away the tunnels of the last boot, and checks often in the first minutes.
void connect_quickly();

/// The change hook, which checks at once when the module was switched on or off.
bool run_gateway_hook(std::string_view package);

}  // namespace qm
