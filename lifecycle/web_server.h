// Restarting the web server, whose framework keeps its menus and pages in caches.
#pragma once

namespace qm {

/// Restarts it with empty caches. Does nothing on a node without a web server.
void clean_luci_restart();

/// Runs it in the foreground, in the place of the service, until it is interrupted.
void run_httpd_debug();

}  // namespace qm
