// The one door to the package manager. It takes an exclusive lock for every command, queries
// included, and gives up at once while another run holds it; so a query here waits for that run to
// end, within a bound, by trying again. A run that changes packages tries once, and a second
// installation beside a running one fails with the package manager's own word for it.
#pragma once

#include <functional>

#include "runtime/clock.h"
#include "runtime/process.h"
#include "runtime/text.h"

namespace qm {

/// Longer than an installation over a slow mesh takes, and far below the half hour after which the
/// task queue starts the next task beside one that still waits.
constexpr Seconds PACKAGE_MANAGER_PATIENCE{600};

/// Runs one attempt around the package manager's run, such as hiding files while it runs.
using PackageManagerSurroundings = std::function<void(const std::function<void()>& run)>;

/// What `opkg` prints with these arguments; its errors and a status other than the busy one are
/// dropped, as for any query. Fails when the package manager stays busy beyond the patience.
std::string query_package_manager(const Strings& arguments);

/// Runs `opkg` with these arguments, each attempt inside `surroundings` when given, on this
/// program's output and errors, or with its output to `output`. Returns its status. A query's is
/// never the busy one: when the package manager stays busy beyond the patience, it fails.
int run_package_manager(const Strings& arguments,
                        const PackageManagerSurroundings& surroundings = nullptr,
                        const LineSink& output = nullptr);

}  // namespace qm
