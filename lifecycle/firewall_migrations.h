// The migrations of the firewall's configuration. Each applies what it changes.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// The text of a configuration file with a list line for each word of the option, wherever it
/// stands. Adding to an old option makes a list whose one item holds all words, so lists count too.
std::string with_option_as_list(std::string_view text, std::string_view option);

void migrate_uci_definition_changes();

/// Drops the include script that the reload event has replaced.
void fix_firewall_reload();

/// Renames the zone in all that refers to it, and takes the old name off its section.
void rename_firewall_zone(std::string_view old_name, std::string_view new_name);

/// Forwarding within the mesh zone needs a section of its own, and the tunnel's zone needs none.
void disable_unwanted_forward();

void move_mtu_fix_to_target_zone();

}  // namespace qm
