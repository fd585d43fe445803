#include "network/channels.h"

#include "network/iwinfo.h"
#include "runtime/text.h"

namespace qm {

bool is_dfs_channel(std::string_view channel) {
  return channel == AUTOMATIC_CHANNEL ||
         parse_integer(channel).value_or(0) > HIGHEST_INDOOR_CHANNEL;
}

bool is_weather_radar_channel(std::string_view channel) {
  const auto number = parse_integer(channel).value_or(0);
  return number >= 116 && number <= 128;
}

bool is_current_wifi_interface_channel_with_dfs(std::string_view device) {
  // A running radio is on one numbered channel; a word such as "unknown" tells nothing of radar.
  const auto info = get_wireless_info(device);
  return info && parse_integer(info->channel).value_or(0) > HIGHEST_INDOOR_CHANNEL;
}

}  // namespace qm
