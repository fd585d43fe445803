// The position receiver's part of the daemon's configuration, which no plugin of ours touches.
// The configuration's header includes it through the tree's `lib` folder, and it includes a header
// of each library folder, so a plugin compiles only with all the include folders that the daemon
// gives its plugins.
#pragma once

#include <position.h>
#include <wire_format.h>
