// The files and configuration that others create for a service, and that must go when it goes.
#pragma once

#include <string_view>

#include "services/service_record.h"

namespace qm {

/// Adds the path to the attribute's words, unless it is there. Fails when it is not one word.
void add_service_dependency(std::string_view attribute, const ServiceRecord& service,
                            std::string_view path);
void service_add_uci_dependency(const ServiceRecord& service, std::string_view path);
void service_add_file_dependency(const ServiceRecord& service, std::string_view path);

/// Deletes the noted files and configuration, and applies each package concerned once.
void cleanup_service_dependencies(const ServiceRecord& service);

/// Removes the dependencies and the record. Applying `qm-core` is left to the caller.
void delete_service(const ServiceRecord& service);

}  // namespace qm
