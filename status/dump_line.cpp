/*
 * Builds a JSON object as text: the constructor opens it, each `add` leaves a comma behind its
 * member, and `finish` adds the closing members, drops the last comma and closes both braces. It
 * appends to the same text, so it must come last and only once.
 */
#include "status/dump_line.h"

#include "network/json.h"

namespace qm {

DumpLine::DumpLine(std::string_view table, const DumpStamp& stamp)
    : text_(concat({"{\"", table, "\":{"})), time_(stamp.time) {
  add("originator", "");
  add("qm_olsr_mainip", stamp.main_ip);
}

void DumpLine::add(std::string_view key, std::string_view value) {
  // The breaks at the end go first, so "a\nb\n" becomes "a b" without a trailing blank.
  const auto one_line = replace_all(trim_end(value, "\n"), "\n", " ");
  text_ += concat({"\"", key, "\":", json_quote(one_line), ","});
}

void DumpLine::add_list(std::string_view key, const Strings& items) { add(key, join(items, " ")); }

void DumpLine::add_flag(std::string_view key, bool is_set) { add(key, is_set ? "1" : "0"); }

std::string DumpLine::finish() {
  add("db_ver", DATABASE_VERSION);
  add("db_update", time_);
  return concat({trim_end(text_, ","), "}}\n"});
}

}  // namespace qm
