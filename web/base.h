// The pages of the menu "Basis". Each makes the change that the request asks for, then shows
// itself.
#pragma once

#include "web/request.h"
#include "web/response.h"

namespace qm {

/// The node id page. A radio's name behind its path leads to `action_wifi_device`.
Response action_network(const Request& request);

/// Scans with the radio that the first argument names, or joins the chosen network.
Response action_wifi_device(const Request& request);

Response action_modules(const Request& request);
Response action_settings(const Request& request);
Response action_portmapping(const Request& request);
Response action_report(const Request& request);

/// When the report was made, in seconds since the epoch, or null.
Response get_report_timestamp(const Request& request);

}  // namespace qm
