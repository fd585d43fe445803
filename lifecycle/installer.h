// Installing and removing optional modules, and bringing them back after a firmware upgrade.
#pragma once

#include "runtime/text.h"

namespace qm {

/// Enables the known modules among the packages and among those that came along. Saves the module
/// list only when all packages arrived, so that missing ones are not forgotten. Never fails.
void install_from_quelmar_repository(const Strings& packages);

/// Also removes what only these modules needed. They stay enabled, which means nothing without
/// them.
void remove_quelmar_modules(const Strings& modules);

/// Records the installed modules in the configuration, which outlives an upgrade as they do not.
void save_qm_modules_list();

Strings get_not_installed_qm_modules();

/// The recorded modules that are not installed.
Strings get_missing_modules();

/// Runs the operation with its output and errors going to the installation log.
void redirect_to_opkg_quelmar_logfile(std::string_view operation, const Strings& arguments);

/// The boot job `install_missing_modules`. It queues itself again while the node is young.
void install_missing_modules();

/// The command `opkg-qmx`. What it prints has the control characters within each line replaced.
void run_opkg_command(std::string_view action, const Strings& arguments);

}  // namespace qm
