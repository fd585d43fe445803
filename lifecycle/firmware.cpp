/*
 * Reads the core package's version, compares it with the version on the download server, and looks
 * up this board's upgrade image there. Both requests go to addresses built by latest_stable_url.
 * An answer that cannot be had becomes an empty optional.
 */
#include "lifecycle/firmware.h"

#include <cstring>

#include "network/json.h"
#include "runtime/clock.h"
#include "runtime/control_file.h"
#include "runtime/download.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "site.h"

namespace qm {
namespace {

/// For so long after power-on, a node without a connection is no news.
constexpr Minutes QUIET_UPTIME{10};

/// A test build takes its place among the releases by its numbers alone.
bool is_newer(const std::string& offered, std::string running) {
  // A running "1.0-unstable-7" is compared as "1.0-7": an offered "1.0-8" is newer, an offered
  // "1.0-7" is not.
  constexpr std::string_view label = "-unstable-";
  const auto position = running.find(label);
  if (position != std::string::npos) running.replace(position, label.size(), "-");
  return ::strverscmp(offered.c_str(), running.c_str()) > 0;
}

// The first line with the model decides. An empty model finds nothing, so that it cannot match a
// line that lacks the word.
std::string_view find_image_path(std::string_view upgrade_map, std::string_view model) {
  while (!upgrade_map.empty() && !model.empty()) {
    const auto line = take_line(upgrade_map);
    if (nth_word(line, 1) == model) return nth_word(line, 2);
  }
  return {};
}

}  // namespace

std::optional<std::string> get_qm_firmware_version() {
  const auto control = read_text(concat({PACKAGE_INFO_DIR, "/qm-core.control"}));
  auto version = control_field(control, "Version");
  if (version.empty()) return std::nullopt;
  return version;
}

std::string latest_stable_url(std::string_view path) {
  return concat({site::DOWNLOAD_SERVER_URL, "/openwrt/stable/latest", path});
}

std::optional<std::string> get_qm_firmware_version_latest_stable() {
  const auto text = try_http_request(latest_stable_url(VERSION_INFO_PATH));
  if (!text && get_uptime_minutes() > QUIET_UPTIME) {
    msg_error("Failed to retrieve firmware version. Maybe there is no network connection.");
  }
  // A reply of nothing but line ends counts as no version.
  const auto version = text ? trim_end(*text, "\r\n") : "";
  if (version.empty()) return std::nullopt;
  return std::string(version);
}

std::optional<std::string> get_qm_firmware_version_latest_stable_if_outdated() {
  auto latest = get_qm_firmware_version_latest_stable();
  // When the running version is unknown, it is compared as empty text, and whatever the server
  // offers counts as newer.
  if (!latest || !is_newer(*latest, get_qm_firmware_version().value_or(""))) return std::nullopt;
  return latest;
}

std::optional<std::string> get_qm_firmware_upgrade_image_url() {
  // Kept in a variable because the path found below is a view into this text.
  const auto upgrade_map = try_http_request(latest_stable_url(UPGRADE_MAP_PATH)).value_or("");
  const auto path = find_image_path(upgrade_map, get_device_model_id());
  if (path.empty()) return std::nullopt;
  return latest_stable_url(concat({"/", path}));
}

std::string get_device_model_id() {
  return Json::parse(read_text("/etc/board.json"))["model"]["id"].text();
}

}  // namespace qm
