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
  const auto info = get_wireless_info(device);
  return info && is_dfs_channel(info->channel);
}

}  // namespace qm
