#include "runtime/error_context.h"

#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/log.h"

namespace qm {
namespace {

struct ErrorContext {
  std::string name;
  Strings arguments;
};

ErrorContext& armed_context() {
  static ErrorContext context;
  return context;
}

void report(std::string_view reason) {
  // A reason may quote what a stranger sent.
  if (!reason.empty()) print_error(printable(concat({program_name(), ": ", reason})));
  error_trap(armed_context().name, armed_context().arguments);
}

}  // namespace

void arm_error_context(std::string_view name, const Strings& arguments) {
  armed_context() = {std::string(name), arguments};
}

void run_step(std::string_view name, void (*step)()) {
  arm_error_context(name, {});
  step();
}

void error_trap(std::string_view name, const Strings& arguments) {
  // The arguments may be a stranger's. The log and standard error get the same line.
  const auto message =
      as_log_entry(concat({"ERROR [trapped]: '", name, " ", join(arguments, " "), "'"}));
  msg_info(message);
  print_error(message);
}

int exit_status_of(const std::function<bool()>& work) {
  try {
    return work() ? 0 : 1;
  } catch (const ReportedFailure& failure) {
    return failure.status();
  } catch (const Failure& failure) {
    report(failure.what());
    return failure.status();
  } catch (const std::exception& error) {
    report(error.what());
    return 1;
  }
}

}  // namespace qm
