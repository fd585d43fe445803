// The forms with which an operator adds, orders, disables and deletes services.
#pragma once

#include <string>
#include <string_view>

#include "web/request.h"

namespace qm {

struct FormResult {
  bool changed = false;
  /// Translated; empty when all went well.
  std::string error;
};

/// Registers the service that the request describes, if it describes one.
FormResult process_add_service_form(const Request& request);

/// Runs the request's row actions, or none of them when one is malformed. An action on a service
/// that is not listed does nothing, and the error tells of it.
FormResult process_service_action_form(const Request& request, std::string_view service_type);

}  // namespace qm
