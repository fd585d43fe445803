// The first-boot steps that turn the platform's configuration into a node's. They meet a kept
// configuration after each upgrade, so they leave the operator's choices alone.
#pragma once

#include <string_view>

namespace qm {

/// The modules that a new node starts with.
constexpr std::string_view DEFAULT_MODULES_ENABLED = "qm-olsr2";

/// The step `10-qm-core-init`.
void initialise_core();

/// The step `35-qm-password`: gives a root account without a password the network's initial one.
/// Fails, changing nothing, when the firmware was built without it.
void set_initial_root_password();

}  // namespace qm
