#include "status/report.h"

#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view REPORT_PARTS_DIR = "/usr/lib/quelmar/reports";
constexpr std::string_view TEMPORARY_PREFIX = "/tmp/qm_report.";
constexpr std::string_view ARCHIVED_DIR = "report";

void run_report_part(std::string_view path) {
  if (!is_executable(path)) {
    msg_info(concat({"skipping non-executable report script: ", path}));
  } else if (!Command({path}).run().ok()) {
    msg_error(concat({"reports script failed: ", path}));
  }
}

/// The tar stream of all that the parts write.
std::string collect_report() {
  const TemporaryPath scratch(TEMPORARY_PREFIX, TemporaryPath::directory);
  const auto directory = concat({scratch.path(), "/", ARCHIVED_DIR});
  make_directories(directory);
  msg_debug("Creating a report");
  change_directory(directory);
  for (const auto& path : find_files(REPORT_PARTS_DIR)) run_report_part(path);
  change_directory("/");
  return Command({"tar", "-c", "-f", "-", "-C", host_path(scratch.path()), ARCHIVED_DIR})
      .capture_output()
      .check()
      .output;
}

}  // namespace

void generate_report() {
  TemporaryPath archive(TEMPORARY_PREFIX);
  Command({"gzip"}).input(collect_report()).output_to_file(archive.path()).check();
  archive.move_to(REPORTS_FILE);
}

}  // namespace qm
