// The two programs through which all work enters the node library.
#pragma once

namespace qm {

/// `qm-function <name> [<argument>...]`: calls one operation.
int dispatch_operation(int argc, char** argv);

/// `qm-helper <program> <entry path> [<argument>...]`: runs the program behind an entry point, as
/// though it had been started by the entry's path.
int dispatch_program(int argc, char** argv);

}  // namespace qm
