#include "runtime/run_parts.h"

#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/process.h"

namespace qm {

Strings get_parts_dir_files(std::string_view directory) {
  Strings parts;
  for (const auto& name : sorted(list_directory(directory))) {
    auto path = concat({trim_end(directory, "/"), "/", name});
    if (is_alphanumeric(name, "_-") && is_executable(path)) parts.push_back(std::move(path));
  }
  return parts;
}

void run_parts(std::string_view directory, const Strings& arguments) {
  for (const auto& part : get_parts_dir_files(directory)) {
    msg_debug(concat({"qm-run-parts: executing ", part}));
    Strings argv{part};
    append(argv, arguments);
    Command(argv).run();
  }
}

}  // namespace qm
