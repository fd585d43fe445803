// One line of the status dump. Peers get its values by position and without their keys, so no
// member may be added, dropped, moved or merged: see docs/dataservice.md.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr std::string_view DATABASE_VERSION = "0.2";

/// What all lines of one dump have in common.
struct DumpStamp {
  std::string main_ip;
  /// In seconds since the epoch.
  std::string time;
};

class DumpLine {
 public:
  /// Begins with the two members that both tables begin with.
  DumpLine(std::string_view table, const DumpStamp& stamp);

  /// A line break within the value becomes a blank, and those at its end are dropped.
  void add(std::string_view key, std::string_view value);

  /// The items, separated by blanks.
  void add_list(std::string_view key, const Strings& items);

  /// "1" or "0".
  void add_flag(std::string_view key, bool is_set);

  /// Puts a blank in front of the next key.
  void add_gap() { text_ += ' '; }

  /// The line with the two members that both tables end with, and with its line end.
  std::string finish();

 private:
  std::string text_;
  std::string time_;
};

}  // namespace qm
