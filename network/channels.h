// The rules for 5 GHz channels, on most of which a radio must listen for radar (DFS).
#pragma once

#include <string_view>

namespace qm {

constexpr std::string_view AUTOMATIC_CHANNEL = "auto";
constexpr int HIGHEST_INDOOR_CHANNEL = 48;

/// Whether a radio that is configured so may come to run on a radar-detection channel.
bool is_dfs_channel(std::string_view channel);

/// Whether the channel is a number in the range that weather radars use, or borders on it.
bool is_weather_radar_channel(std::string_view channel);

/// Whether the device runs on a radar-detection channel now: one numbered above the indoor ones.
bool is_current_wifi_interface_channel_with_dfs(std::string_view device);

}  // namespace qm
