// The running firmware's version, and whether the download server offers a newer one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qm {

/// Reads the core package's control file: the package manager is locked during an installation.
std::optional<std::string> get_qm_firmware_version();

/// A path below the download server's folder of the latest stable release.
std::string latest_stable_url(std::string_view path = {});

constexpr std::string_view VERSION_INFO_PATH = "/version.txt";
constexpr std::string_view UPGRADE_MAP_PATH = "/device-upgrade-map.csv";

/// Nothing when the server cannot be asked.
std::optional<std::string> get_qm_firmware_version_latest_stable();
std::optional<std::string> get_qm_firmware_version_latest_stable_if_outdated();

/// The latest stable image for this device model, whether or not it is newer.
std::optional<std::string> get_qm_firmware_upgrade_image_url();

/// The platform's name for the board; empty when its description has none.
std::string get_device_model_id();

}  // namespace qm
