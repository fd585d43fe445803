// Keeps the routing daemons, the policy rules and the masquerading in step with the mesh zone.
#pragma once

#include <string_view>

#include "runtime/export.h"

namespace qm {

constexpr std::string_view OLSR_UPDATE_LOCK_FILE = "/var/run/qm-update-olsr-interfaces.lock";

/// Runs `step` under a sync's lock, or not at all when the lock is busy. That ends the loop of
/// sync, firewall change and hook. After a failure the lock stays until it has aged.
QM_EXPORT void with_sync_lock(std::string_view lock_file, void (*step)());

/// Whether a change of this configuration package may have changed the mesh zone's interfaces.
QM_EXPORT bool shapes_mesh_zone(std::string_view package);

/// Stages olsrd's interfaces; then, unless another sync is at it, rebuilds the IPv4 policy rules
/// and the masquerading and applies the result.
void update_olsr_interfaces();

/// The same for olsrd and, where its package is installed, olsrd2.
void update_mesh_interfaces();

/// The change hook `500-qm-olsr`.
void run_olsr_hook(std::string_view package);

}  // namespace qm
