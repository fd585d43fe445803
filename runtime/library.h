// The node library as a whole: every operation, constant and program of the installed modules, by
// name. Calls into an optional package, and the rare call upwards, go through here.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/registry.h"
#include "runtime/text.h"

namespace qm {

/// Brings the module cache up to date, and adds the names that need no module file.
void load_library(void (*register_built_in)(Registry&));

bool is_function_available(std::string_view name);

/// The names of all operations, in byte order.
Strings operation_names();

/// Arms the error context and calls the operation; fails when there is none. An operation that
/// reads standard input gets `input`, or without it this program's own.
Answer call_operation(std::string_view name, const Strings& arguments = {},
                      std::optional<std::string> input = std::nullopt);

/// As `call_operation`; nothing when no installed module defines the operation.
std::optional<Answer> call_if_available(std::string_view name, const Strings& arguments = {});

/// Calls the operation, prints its output and returns its answer.
bool run_operation(std::string_view name, const Strings& arguments);

/// Runs the program behind an entry point in the same way.
bool run_program(std::string_view name, const Strings& arguments);

/// Runs an operation or else a program of the platform, given with its arguments.
bool run_command(const Strings& command);

/// Does the work after the delay, in a detached copy of this program, without any output.
void call_later_in_background(Seconds delay, const std::function<void()>& work);

/// The same for `run_command`.
void run_delayed_in_background(Seconds delay, const Strings& command);

/// A constant's value; for a shared list, with the items of all modules.
std::optional<std::string> find_constant(std::string_view name);

/// As `find_constant`, but fails for an unknown name.
std::string get_variable(std::string_view name);

/// Deletes what was derived from the installed packages, after those have changed.
void clear_caches();

}  // namespace qm
