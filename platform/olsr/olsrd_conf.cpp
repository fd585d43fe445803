#include "platform/olsr/olsrd_conf.h"

#include <linux/rtnetlink.h>

namespace qm::olsr {
namespace {

/// Cuts the next text in quotes off `rest`.
std::string take_quoted(std::string_view& rest) {
  const auto inside = after(rest, "\"");
  rest = after(inside, "\"");
  return std::string(before(inside, "\""));
}

unsigned table_id(std::string_view text) {
  return static_cast<unsigned>(parse_integer(text).value_or(RT_TABLE_MAIN));
}

}  // namespace

Strings Plugin::values_of(std::string_view parameter) const {
  Strings values;
  for (const auto& entry : parameters) {
    if (entry.key == parameter) values.push_back(entry.value);
  }
  return values;
}

const Plugin* OlsrdConf::find_plugin(std::string_view key) const {
  for (const auto& plugin : plugins) {
    if (starts_with(plugin.library, concat({"olsrd_", key, ".so"}))) return &plugin;
  }
  return nullptr;
}

OlsrdConf parse_olsrd_conf(std::string text) {
  OlsrdConf conf{};
  conf.main_ip = dict_value(text, "MainIp");
  conf.table = table_id(dict_value(text, "RtTable"));
  conf.default_table = table_id(dict_value(text, "RtTableDefault"));
  for (const auto& line : split_lines(text)) {
    std::string_view rest = line;
    const auto keyword = take_word(rest);
    const auto name = take_quoted(rest);
    if (keyword == "Interface") {
      conf.devices.push_back(name);
    } else if (keyword == "LoadPlugin") {
      conf.plugins.push_back({name, {}});
    } else if (keyword == "PlParam" && !conf.plugins.empty()) {
      conf.plugins.back().parameters.push_back({name, take_quoted(rest)});
    }
  }
  conf.text = std::move(text);
  return conf;
}

}  // namespace qm::olsr
