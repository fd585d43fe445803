// What a program was doing when it failed.
#pragma once

#include <functional>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// Names the work that a later failure is reported under. The registry does this for every
/// operation that is called by name.
void arm_error_context(std::string_view name, const Strings& arguments);

/// Runs one of a program's steps under its own name.
void run_step(std::string_view name, void (*step)());

/// Reports a failure of this context to the system log and to standard error.
void error_trap(std::string_view name, const Strings& arguments);

/// Runs a whole program, or a forked copy's work, and gives its exit status: 0 for true, 1 for
/// false, and for a failure that one's status, after `error_trap` of the context armed last.
int exit_status_of(const std::function<bool()>& work);

}  // namespace qm
