#include "routing/daemon_processes.h"

#include "runtime/system_state.h"
#include "runtime/text.h"

namespace qm {

std::size_t count_daemon_processes(std::string_view daemon) {
  const auto ending = concat({"/", daemon});
  std::size_t count = 0;
  for (const auto& path : running_program_paths()) {
    if (ends_with(path, ending)) ++count;
  }
  return count;
}

}  // namespace qm
