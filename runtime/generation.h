// Tells those who keep what they have read when it may no longer be true.
#pragma once

namespace qm {

/// Changes whenever this process has slept or has waited for a program that may have changed files
/// or the configuration. What was read in an earlier generation must be read again.
unsigned current_generation();

void start_new_generation();

}  // namespace qm
