#include "runtime/dispatcher.h"

#include <csignal>

#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/operations.h"

namespace qm {
namespace {

void start_program(std::string_view path, const Strings& arguments) {
  // A daemon that ignores its children passes that on, and we could never learn a status.
  std::signal(SIGCHLD, SIG_DFL);
  set_program_path(path);
  arm_error_context("__main__", arguments);
  load_library(register_runtime);
}

}  // namespace

int dispatch_operation(int argc, char** argv) {
  return exit_status_of([=] {
    start_program(started_path(argv[0]), Strings(argv + 1, argv + argc));
    if (argc < 2) {
      print_error("Usage: qm-function NAME [ARGUMENT...]\n       qm-function get_function_names");
      // The call still counts as a failure of the program, which its log entry shows.
      throw Failure("");
    }
    if (is_function_available(argv[1])) return run_operation(argv[1], {argv + 2, argv + argc});
    print_error(concat({"qm-function: '", argv[1], "' is not a function"}));
    return false;
  });
}

int dispatch_program(int argc, char** argv) {
  return exit_status_of([=] {
    if (argc < 3) {
      print_error("Usage: qm-helper <program> <entry path> [<argument>...]");
      return false;
    }
    const Strings arguments(argv + 3, argv + argc);
    start_program(argv[2], arguments);
    return run_program(argv[1], arguments);
  });
}

}  // namespace qm
