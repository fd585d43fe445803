#include "services/service_dependencies.h"

#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm {

void add_service_dependency(std::string_view attribute, const ServiceRecord& service,
                            std::string_view path) {
  // Its words would be deleted one by one.
  if (nth_word(path, 1) != path) fail(concat({"'", path, "' is not one word"}));
  const auto paths = service.get(attribute);
  if (!is_in_list(path, paths)) service.set(attribute, trim(concat({paths, " ", path})));
}

void service_add_uci_dependency(const ServiceRecord& service, std::string_view path) {
  add_service_dependency("uci_dependency", service, path);
}

void service_add_file_dependency(const ServiceRecord& service, std::string_view path) {
  add_service_dependency("file_dependency", service, path);
}

void cleanup_service_dependencies(const ServiceRecord& service) {
  for (const auto& path : split_words(service.get("file_dependency"))) remove_file(path);
  Strings packages;
  for (const auto& path : split_words(service.get("uci_dependency"))) {
    uci_delete(path);
    packages.emplace_back(before(path, "."));
  }
  for (const auto& package : sorted_unique(packages)) apply_changes({package});
  service.set("uci_dependency", "");
}

void delete_service(const ServiceRecord& service) {
  cleanup_service_dependencies(service);
  service.erase();
}

}  // namespace qm
