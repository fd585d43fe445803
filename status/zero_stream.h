// The CGI program `zero`, a download without end for measuring a link's speed.
#pragma once

namespace qm {

/// Returns when the client has gone away.
void send_zero_stream();

}  // namespace qm
