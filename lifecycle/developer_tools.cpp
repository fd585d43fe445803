#include "lifecycle/developer_tools.h"

#include <map>

#include "lifecycle/web_server.h"
#include "runtime/control_file.h"
#include "runtime/download.h"
#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/optional_modules.h"
#include "runtime/package_manager.h"
#include "runtime/process.h"
#include "runtime/profiling.h"
#include "site.h"

namespace qm {
namespace {

/// Lines of text in the order of a figure that goes with each.
using RankedLines = std::multimap<std::int64_t, std::string>;

Strings lines_of(const RankedLines& ranked) {
  Strings lines;
  for (const auto& entry : ranked) lines.push_back(entry.second);
  return lines;
}

std::string table_row(const Strings& figures, std::string_view name) {
  std::string row;
  for (const auto& figure : figures) row += format("%16s ", figure.c_str());
  return row.append(name);
}

/// Figures of this form, some seven hours, are known to be no measurements.
bool is_bogus_measurement(std::string_view line) {
  return line.size() == 11 && starts_with(line, "27");
}

void add_profile(RankedLines& rows, std::string_view path) {
  std::int64_t microseconds = 0;
  std::int64_t calls = 0;
  for (const auto& line : read_lines(path)) {
    const auto measured = parse_integer(line);
    if (!measured || is_bogus_measurement(line)) continue;
    microseconds += *measured;
    ++calls;
  }
  const auto total = microseconds / 1000;
  const auto average = calls > 0 ? total / calls : 0;
  rows.emplace(total,
               table_row({decimal(total), decimal(calls), decimal(average)}, base_name(path)));
}

void apply_diff(std::string_view diff) {
  Strings argv{"patch", "-p4", "--directory", host_path("/")};
  append(argv, split_words(environment_value("QM_PATCH_ARGS")));
  auto trial = argv;
  trial.emplace_back("--dry-run");
  Command(trial).input(diff).check();
  Command(argv).input(diff).check();
}

}  // namespace

Strings list_installed_packages_by_size() {
  RankedLines packages;
  std::int64_t total = 0;
  for (const auto& path : find_files(PACKAGE_INFO_DIR)) {
    if (!ends_with(path, ".control")) continue;
    const auto control = read_text(path);
    const auto size = parse_integer(control_field(control, "Installed-Size")).value_or(0);
    packages.emplace(size, concat({decimal(size), " \t ", control_field(control, "Package")}));
    total += size;
  }
  auto lines = lines_of(packages);
  lines.push_back(decimal(total));
  return lines;
}

Strings get_function_names() {
  Strings names;
  for (const auto& name : operation_names()) {
    if (!starts_with(name, "_")) names.push_back(name);
  }
  return names;
}

Strings summary_profiling() {
  RankedLines rows;
  for (const auto& path : find_files(PROFILING_DIR)) add_profile(rows, path);
  Strings table{table_row({"Duration [ms]", "Call count", "avgDuration [ms]"}, "Name")};
  append(table, lines_of(rows));
  return table;
}

void apply_repository_patch(const Strings& changesets) {
  if (!is_package_installed("patch")) {
    for (const Strings& step : {Strings{"update"}, Strings{"install", "patch"}}) {
      check_exit_status("opkg", run_package_manager(step));
    }
  }
  for (const auto& changeset : changesets) {
    apply_diff(http_request(
        {concat({site::SOURCE_SERVER_URL, "/changeset/", changeset, "/qm_firmware?format=diff"})}));
  }
  clear_caches();
  clean_luci_restart();
}

}  // namespace qm
