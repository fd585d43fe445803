// The node id, such as 39.127, and the addresses and the host name that follow from it.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The configured id, or else the firmware's preset.
std::string get_node_id();

/// The address at `position` by the firmware's template. Fails unless it is a valid IPv4 address.
std::string get_mesh_address(std::string_view id, int position);

/// The address by which the mesh knows this node: that of position 0.
std::string get_main_ip();

/// The mesh networks in the order in which they get their addresses: those with a device first,
/// and among equals wireless before cable before others.
Strings get_sorted_quelmar_interfaces();

/// Whether `set_quelmar_id` would accept the id, for a caller that cannot wait for its outcome.
bool is_usable_quelmar_id(std::string_view id);

/// Stores the id and applies the host name and the addresses. Changes nothing, and fails, when one
/// of the addresses would be invalid.
void set_quelmar_id(std::string_view id);

}  // namespace qm
