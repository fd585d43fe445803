// The forms with which an operator adds, orders, disables and deletes services, and the check that
// every form makes of the values that it writes into one line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "web/request.h"

namespace qm {

struct FormResult {
  bool changed = false;
  /// Translated; empty when all went well.
  std::string error;
};

/// The complaint, translated, when one of the named parameters holds a line break or another
/// control character; empty when none does. Such a value, written into one line of a configuration,
/// would end that line and begin one of the sender's choosing.
std::string control_character_complaint(const Request& request,
                                        std::initializer_list<std::string_view> names);

/// Registers the service that the request describes, if it describes one.
FormResult process_add_service_form(const Request& request);

/// Runs the request's row actions, or none of them when one is malformed. An action on a service
/// that is not listed does nothing, and the error tells of it.
FormResult process_service_action_form(const Request& request, std::string_view service_type);

}  // namespace qm
