#include "network/wireless_repairs.h"

#include <algorithm>

#include "network/channels.h"
#include "network/iwinfo.h"
#include "runtime/banner.h"
#include "runtime/config_store.h"
#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view WIFI_DEVICE = "wlan0";
constexpr Seconds MINIMUM_RESET_PERIOD_SECONDS{900};
/// What a radio stuck in the weather-radar range gets instead: the radio then finds a free channel.
constexpr std::string_view NEW_CHANNEL = AUTOMATIC_CHANNEL;

struct ResetPeriod {
  std::chrono::hours unseen_below;
  Minutes minimum;
};

constexpr ResetPeriod RESET_PERIODS[] = {
    {std::chrono::hours(1), Minutes(15)},     {std::chrono::hours(3), Minutes(30)},
    {std::chrono::hours(6), Minutes(60)},     {std::chrono::hours(24), Minutes(180)},
    {std::chrono::hours(168), Minutes(1440)},
};

std::string job_file(std::string_view suffix) { return concat({"/tmp/", program_name(), suffix}); }

std::string device_file(std::string_view suffix) {
  return job_file(concat({"-", WIFI_DEVICE, suffix}));
}

std::optional<Seconds> read_timestamp(std::string_view path) {
  const auto seconds = parse_integer(trim(read_text(path)));
  if (!seconds) return std::nullopt;
  return Seconds(*seconds);
}

void update_file_timestamp(std::string_view path, Seconds time) {
  write_file(path, decimal(time.count()) + '\n');
}

std::optional<Minutes> get_file_timestamp_age_minutes(std::string_view path) {
  const auto stamp = read_timestamp(path);
  if (!stamp) return std::nullopt;
  return std::chrono::floor<Minutes>(get_uptime_seconds() - *stamp);
}

/// Also tells whether the scanner knows the device at all.
bool is_wifi_master() {
  const auto info = get_wireless_info(WIFI_DEVICE);
  return info && info->mode == "Master";
}

bool is_ath10k_device() { return contains(read_text("/proc/modules"), "ath10k"); }

/// Routing traffic never pauses, so on such a device idleness cannot pass for a stall.
bool is_olsr_interface() { return contains_word(read_text("/var/etc/olsrd.conf"), WIFI_DEVICE); }

/// Also keeps the counters for the next run.
bool is_peer_traffic_count_for_direction_stale(std::string_view direction,
                                               const Strings& counters) {
  const auto cache = device_file(concat({"-", direction, ".cache"}));
  const auto previous = read_file(cache);
  const auto current = counters.empty() ? "0\n" : join_lines(sorted_numerically(counters));
  write_file(cache, current);
  return previous == current;
}

Stations get_peer_traffic_counts() { return get_stations(WIFI_DEVICE); }

void update_seen_clients_timestamp_if_stations_are_connected(const Stations& stations,
                                                             std::string_view seen_file) {
  if (stations.count > 0) update_file_timestamp(seen_file, get_uptime_seconds());
}

void restart_radios() { Command({"wifi"}).check(); }

void restart_radios_and_hostapd() {
  // hostapd can block itself, and then outlives a restart of the radios.
  Command({"killall", "-q", "hostapd"}).run();
  restart_radios();
}

void reset_wireless_interfaces(std::string_view reset_file) {
  add_banner_event("wifi master hangs");
  update_file_timestamp(reset_file, get_uptime_seconds());
  restart_radios_and_hostapd();
}

bool is_dfs_channel_configured() {
  const auto sections = uci_sections("wireless");
  return std::any_of(sections.begin(), sections.end(),
                     [](const auto& section) { return is_dfs_channel(section.get("channel")); });
}

bool is_dfs_channel_active() { return is_current_wifi_interface_channel_with_dfs(WIFI_DEVICE); }

bool is_reset_period_elapsed(std::string_view attempt_file) {
  const auto last_attempt = read_timestamp(attempt_file);
  return !last_attempt || *last_attempt + MINIMUM_RESET_PERIOD_SECONDS < epoch_seconds();
}

}  // namespace

bool is_reset_allowed(Minutes since_stations_seen, std::optional<Minutes> since_last_reset) {
  for (const auto& period : RESET_PERIODS) {
    if (since_stations_seen >= period.unseen_below) continue;
    return !since_last_reset || *since_last_reset >= period.minimum;
  }
  return false;
}

void repair_stalled_access_point() {
  if (!is_wifi_master() || is_ath10k_device() || !is_olsr_interface()) return;
  const auto seen_file = device_file(".timestamp_seen_clients");
  const auto reset_file = device_file(".timestamp_last_reset");

  const auto stations = get_peer_traffic_counts();
  update_seen_clients_timestamp_if_stations_are_connected(stations, seen_file);
  const auto since_seen = get_file_timestamp_age_minutes(seen_file);
  if (!since_seen) return;

  const bool stalled = is_peer_traffic_count_for_direction_stale("RX", stations.received_packets) ||
                       is_peer_traffic_count_for_direction_stale("TX", stations.sent_packets);
  if (!stalled || !is_reset_allowed(*since_seen, get_file_timestamp_age_minutes(reset_file))) {
    return;
  }
  reset_wireless_interfaces(reset_file);
}

void repair_weather_radar_channels() {
  for (const auto& radio : uci_sections("wireless", "wifi-device", {{"hwmode", "11a"}})) {
    const auto channel = radio.get("channel");
    if (!is_weather_radar_channel(channel)) continue;
    uci_set(radio.path_of("channel"), NEW_CHANNEL);
    uci_commit("wireless");
    restart_radios_and_hostapd();
    const auto message = concat({"wifi channel fixed for ", radio.path, " (was: '", channel,
                                 "', now: '", NEW_CHANNEL, "')"});
    log_lines("", message);
    add_banner_event(message);
  }
}

void return_to_outdoor_channel() {
  const auto attempt_file = job_file(".timestamp");
  if (!is_wifi_master() || !is_dfs_channel_configured() || is_dfs_channel_active() ||
      !is_reset_period_elapsed(attempt_file)) {
    return;
  }
  add_banner_event("wifi outdoor channel workaround");
  update_file_timestamp(attempt_file, epoch_seconds());
  restart_radios();
}

}  // namespace qm
