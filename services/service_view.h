// Records as text, for the web interface and for people.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"
#include "services/service_record.h"

namespace qm {

/// The name and one field for each "<type>|<source>|<key>[|<default>]", joined by ";"; nothing when
/// the service does not exist. When the operation behind a field fails, so does this, after
/// printing the fields in front of it.
std::optional<std::string> get_service_as_csv(const ServiceRecord& service, const Strings& fields);

/// The lines "<name><TAB><value>" of the services that have a value or get the fallback.
Strings pipe_service_attribute(const Services& services, std::string_view attribute,
                               std::string_view fallback);

/// Every service of the type, or of any type, with all its attributes, for people to read: each
/// control character is turned into "?".
std::string print_services(std::string_view type = {});

}  // namespace qm
