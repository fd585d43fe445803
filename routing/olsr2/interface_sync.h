// Keeps olsrd2's configuration and the IPv6 policy rules in step with the mesh zone, also while the
// module is switched off.
#pragma once

#include <string_view>

namespace qm {

constexpr std::string_view ROUTING_TABLE_MESH_OLSR2 = "olsrd2";
constexpr int OLSR2_POLICY_DEFAULT_PRIORITY = 20000;
constexpr std::string_view OLSR2_DOMAIN = "0";
constexpr std::string_view OLSR2_UPDATE_LOCK_FILE = "/var/run/qm-update-olsr2-interfaces.lock";

/// Tells olsrd2 the id of its routing table, and applies `olsrd2` if that is news.
void olsr2_sync_routing_tables();

/// Rebuilds the IPv6 rules; while the module is off, only `main` has one. The caller holds the
/// lock.
void init_policy_routing_ipv6();

/// Stages olsrd2's interfaces, for IPv6 only; then, unless another sync is at it, rebuilds the
/// rules and applies the result.
void update_olsr2_interfaces();

/// The first-boot step `35-qm-olsr2`.
void set_up_olsr2();

/// The change hook `520-qm-olsr2`.
void run_olsr2_hook(std::string_view package);

}  // namespace qm
