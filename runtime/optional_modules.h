// Which optional modules there are, and which of them are installed and switched on.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view PACKAGE_STATUS_FILE = "/usr/lib/opkg/status";

/// The names of the known modules, which are also those of their packages.
Strings get_qm_modules();

/// Reads the package manager's status file: the manager itself is locked during an installation.
bool is_package_installed(std::string_view package);

/// Stages the section `qm-core.modules` when it is missing. The three queries below do so too.
void prepare_qm_modules();

bool is_qm_module_installed(std::string_view module);
bool is_qm_module_enabled(std::string_view module);
bool is_qm_module_installed_and_enabled(std::string_view module);

/// Whether the module was installed when the list was last saved, perhaps before an upgrade.
bool was_qm_module_installed_before(std::string_view module);

/// The switches run the change hooks for `qm-core` and for the module.
void enable_qm_module(std::string_view module);
void disable_qm_module(std::string_view module);

/// The warnings go to standard error.
void warn_if_unknown_module(std::string_view module);
void warn_if_not_installed_module(std::string_view module);

}  // namespace qm
