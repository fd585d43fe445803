#include "routing/routing_tables.h"

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm {
namespace {

constexpr std::string_view RESERVED_TABLES = "255\tlocal\n254\tmain\n253\tdefault\n0\tunspec\n";

struct TableEntry {
  std::string_view id;
  std::string_view name;
};
using TableEntries = std::vector<TableEntry>;

TableEntries parse_entries(std::string_view registry) {
  TableEntries entries;
  while (!registry.empty()) {
    const auto line = take_line(registry);
    const auto id = line.substr(0, line.find_first_of(BLANKS));
    const auto name = trim_start(line.substr(id.size()), BLANKS);
    if (consists_of(id, DIGITS) && !name.empty()) entries.push_back({id, name});
  }
  return entries;
}

std::string first_free_id(std::string_view registry) {
  Strings taken;
  for (const auto& entry : parse_entries(registry)) taken.emplace_back(entry.id);
  int id = RT_START_ID;
  while (has_item(taken, decimal(id))) ++id;
  return decimal(id);
}

std::string read_registry() {
  if (!file_exists(RT_FILE)) replace_file(RT_FILE, RESERVED_TABLES);
  return read_text(RT_FILE);
}

}  // namespace

Strings get_routing_table_id(std::string_view name) {
  const auto registry = read_registry();
  Strings ids;
  for (const auto& entry : parse_entries(registry)) {
    if (entry.name == name) ids.emplace_back(entry.id);
  }
  return ids;
}

std::string add_routing_table(std::string_view name) {
  if (name.empty() || name.find_first_of(WHITE_SPACE) != std::string_view::npos) {
    fail(concat({"'", name, "' is not a name for a routing table"}));
  }
  // The syncs of the two daemons may run at once, and must not give two tables one id.
  const DirectoryLock only_writer(directory_name(RT_FILE));
  const auto ids = get_routing_table_id(name);
  if (!ids.empty()) return ids.front();
  const auto registry = read_registry();
  auto id = first_free_id(registry);
  const bool ends_in_open_line = !registry.empty() && registry.back() != '\n';
  append_to_file(RT_FILE, concat({ends_in_open_line ? "\n" : "", id, "      ", name, "\n"}));
  return id;
}

}  // namespace qm
