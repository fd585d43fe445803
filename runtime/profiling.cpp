#include "runtime/profiling.h"

#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/module_index.h"

namespace qm {

void enable_profiling() { touch_file(module_path(PROFILING_SWITCH)); }

ProfiledCall::~ProfiledCall() {
  const auto microseconds =
      (std::chrono::steady_clock::now() - start_) / std::chrono::microseconds(1);
  succeeds([&] {
    make_directories(PROFILING_DIR);
    append_to_file(concat({PROFILING_DIR, "/", name_}), decimal(microseconds) + "\n");
  });
}

}  // namespace qm
