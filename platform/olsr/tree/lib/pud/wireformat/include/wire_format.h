// The position messages' wire format, which no plugin of ours uses; found only through its own
// folder.
#pragma once
