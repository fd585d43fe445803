// The network's package repository, and runs of the package manager that see nothing else.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The private configuration. Once generated it is used as it is, so that root can edit it by hand.
constexpr std::string_view QM_OPKG_CONF_PATH = "/tmp/opkg-quelmar.conf";

/// Where the download server keeps the repositories of all firmware versions.
std::string repository_url_prefix();

/// The repository of the running firmware; nothing, and an error in the log, without a version.
std::optional<std::string> get_default_quelmar_opkg_repository_base_url();
std::optional<std::string> get_configured_quelmar_opkg_repository_base_url();

/// Stages the operator's own repository. An empty URL stands for the default. A URL holding a
/// control character is refused, and the one configured before stays.
void set_configured_quelmar_opkg_repository_url(std::string_view url);

/// The first-boot step `qm-discard-download-url`: a repository fits one firmware version only.
void discard_custom_repository_url();

std::string generate_quelmar_opkg_config();
void clear_cache_quelmar_opkg();

/// Runs the package manager with the private configuration, while the platform's own feeds are
/// hidden. Fails only when that cannot be arranged: the manager's failures show in its messages.
void run_quelmar_opkg(const Strings& arguments);

/// As the package manager's `list`, but only what the network's repository offers: the manager
/// lists every installed package besides. Says so while no list has been fetched.
void list_repository_packages(const Strings& arguments);

/// The first-boot step `50-qm-opkg`: keeps the network's and outdated feeds out of the platform's
/// own configuration, and tells the operator there how to install modules.
void tidy_platform_feeds();

}  // namespace qm
