// Brings what any older firmware left behind up to this one's conventions.
//
// There is no record of what was done, since an old backup can be restored at any time: each
// migration recognises the old state by itself, and touches nothing when it does not find it.
#pragma once

namespace qm {

/// The boot job `00_qm-migrations`, which is a first-boot step too. Ends at the first migration
/// that fails. Some changes are only staged; if a reboot loses them, the next run makes them again.
void run_migrations();

}  // namespace qm
