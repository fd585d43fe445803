// Operations for those who develop the firmware or debug a node.
#pragma once

#include "runtime/text.h"

namespace qm {

/// One line for each package, the smallest first, then a line with the sum.
Strings list_installed_packages_by_size();

/// The operations that are not internal, in byte order.
Strings get_function_names();

/// A table of the time that each profiled operation took, the most costly last.
Strings summary_profiling();

/// Applies changes of the firmware's source repository to this node. Stops at the first one that
/// does not fit, before touching any of its files. `QM_PATCH_ARGS` holds further options.
void apply_repository_patch(const Strings& changesets);

}  // namespace qm
