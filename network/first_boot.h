// The first-boot steps that turn a router's default network into a mesh node's. They run again
// after every upgrade, so each action first looks whether its work is done.
#pragma once

namespace qm {

/// Moves the local network off the platform's default address, and creates the mesh zone with one
/// network for each wireless interface and two for cable ports. Applies all that at its end.
void configure_network();

/// Gives every 5 GHz access point that chooses its own channel a list to choose from.
void restrict_automatic_channels();

}  // namespace qm
