// olsrd's own configuration file, as its init script generates it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/dict_file.h"
#include "runtime/text.h"

namespace qm::olsr {

struct Plugin {
  /// The file's name in /usr/lib.
  std::string library;
  DictEntries parameters;

  Strings values_of(std::string_view parameter) const;
};

struct OlsrdConf {
  std::string text;
  std::string main_ip;
  unsigned table;
  unsigned default_table;
  Strings devices;
  std::vector<Plugin> plugins;

  /// By its key, such as "txtinfo"; null when it is not loaded.
  const Plugin* find_plugin(std::string_view key) const;
};

OlsrdConf parse_olsrd_conf(std::string text);

}  // namespace qm::olsr
