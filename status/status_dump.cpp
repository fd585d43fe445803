#include "status/status_dump.h"

#include "network/node_id.h"
#include "runtime/clock.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "status/interface_lines.h"
#include "status/node_line.h"

namespace qm {
namespace {

constexpr std::string_view DATABASE_FILE = "/tmp/database.json";
constexpr std::string_view DATABASE_DRAFT = "/tmp/database.json.tmp";

}  // namespace

void update_status_dump() {
  DumpStamp stamp{"", decimal(epoch_seconds().count())};
  succeeds([&] { stamp.main_ip = get_main_ip(); });
  auto dump = dump_interfaces(stamp);
  dump += dump_node(stamp);
  // The modules' operations have left their own names there.
  arm_error_context("__main__", {});
  write_file(DATABASE_DRAFT, dump);
  rename_file(DATABASE_DRAFT, DATABASE_FILE);
}

}  // namespace qm
