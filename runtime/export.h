// The mark for what one package's module file offers to the modules of other packages.
#pragma once

/// Everything else in a module file stays hidden, which keeps it small and quick to open.
#define QM_EXPORT __attribute__((visibility("default")))
