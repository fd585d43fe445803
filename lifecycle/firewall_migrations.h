// The migrations of the firewall's configuration. Each applies what it changes.
#pragma once

#include <string_view>

namespace qm {

/// The platform now wants a zone's networks as a list.
void migrate_uci_definition_changes();

/// Drops the include script that the reload event has replaced.
void fix_firewall_reload();

/// Renames the zone in all that refers to it, and takes the old name off its section.
void rename_firewall_zone(std::string_view old_name, std::string_view new_name);

/// Forwarding within the mesh zone needs a section of its own, and the tunnel's zone needs none.
void disable_unwanted_forward();

void move_mtu_fix_to_target_zone();

}  // namespace qm
