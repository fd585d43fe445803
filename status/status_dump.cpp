#include "status/status_dump.h"

#include "network/node_id.h"
#include "routing/olsrd_config.h"
#include "runtime/clock.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "status/interface_lines.h"
#include "status/node_line.h"

namespace qm {

void update_status_dump() {
  DumpStamp stamp{"", decimal(epoch_seconds().count())};
  succeeds([&] { stamp.main_ip = get_main_ip(); });
  auto dump = dump_interfaces(stamp);
  dump += dump_node(stamp);
  // The modules' operations have left their own names there.
  arm_error_context("__main__", {});
  const auto draft = concat({DATABASE_FILE, ".tmp"});
  write_file(draft, dump);
  rename_file(draft, DATABASE_FILE);
}

}  // namespace qm
