// The kernel's policy rules, which decide the order in which a packet meets the routing tables.
//
// A family is "inet" or "inet6". Rule words are the end of a rule, such as: table olsrd prio 20000.
#pragma once

#include <string_view>

#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

constexpr int OLSR_POLICY_DEFAULT_PRIORITY = 20000;

/// What the rule sets of the two families differ in.
struct PolicyScheme {
  std::string_view family;
  int first_priority;
  /// The routing daemon's tables.
  Strings mesh_tables;
  /// The kernel's own tables, whose standard rules are replaced.
  Strings standard_tables;
  /// A network outside the mesh zone whose addresses belong to the mesh nevertheless.
  std::string_view mesh_owned_network;
};

/// Replaces all rules of the scheme's tables and of the uplink table. Packets from the mesh meet
/// the mesh tables first, packets for the node's other subnets `main`; all others try the mesh
/// tables, the standard tables and, last, the uplink. Fails when one of those last rules is
/// refused.
QM_EXPORT void rebuild_policy_rules(const PolicyScheme& scheme);

/// The same for a family that is not routed in the mesh: only the standard tables get a rule.
QM_EXPORT void reduce_policy_rules(const PolicyScheme& scheme);

/// Rebuilds the IPv4 rules. The caller holds the lock of olsrd's interface sync.
void initialize_olsrd_policy_routing();

/// Deletes every rule that matches the selector. Never fails.
void delete_policy_rule(std::string_view family, const Strings& selector);

/// A rule for each device of the zone, bridges and their ports alike. Refused rules are ignored.
void add_zone_policy_rules_by_iif(std::string_view family, std::string_view zone,
                                  const Strings& rule_words);

/// A rule for each of the network's addresses in the family. Refused rules are ignored.
void add_network_policy_rule_by_destination(std::string_view family, std::string_view network,
                                            const Strings& rule_words);

}  // namespace qm
