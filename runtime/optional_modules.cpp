#include "runtime/optional_modules.h"

#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/descriptor.h"
#include "runtime/dict_file.h"
#include "runtime/files.h"

namespace qm {
namespace {

constexpr std::string_view ENABLED_LIST = "qm-core.modules.enabled";
/// How far behind its first line a stanza's status is looked for.
constexpr int STATUS_REACH_LINES = 10;

bool marks_installed(std::string_view stanza) {
  for (int count = 0; count < STATUS_REACH_LINES; ++count) {
    const auto line = take_line(stanza);
    if (starts_with(line, "Package:")) break;
    if (starts_with(line, "Status:")) {
      return !contains(line, "deinstall") && !contains(line, "not-installed");
    }
  }
  return false;
}

}  // namespace

Strings get_qm_modules() {
  auto names = get_qm_core_default("qm_modules");
  for (char& c : names) {
    if ((c < 'a' || c > 'z') && (c < '0' || c > '9') && c != '-') c = ' ';
  }
  return split_words(names);
}

bool is_package_installed(std::string_view package) {
  const auto status = read_text(PACKAGE_STATUS_FILE);
  const auto first_line = concat({"Package: ", package});
  for (std::string_view rest = status; !rest.empty();) {
    if (take_line(rest) == first_line) return marks_installed(rest);
  }
  return false;
}

void prepare_qm_modules() {
  if (uci_find("qm-core.modules")) return;
  uci_create_package("qm-core");
  uci_set("qm-core.modules", "modules");
}

bool is_qm_module_installed(std::string_view module) {
  prepare_qm_modules();
  return is_package_installed(module);
}

bool is_qm_module_enabled(std::string_view module) {
  prepare_qm_modules();
  return uci_is_in_list(ENABLED_LIST, module);
}

bool is_qm_module_installed_and_enabled(std::string_view module) {
  return is_qm_module_installed(module) && is_qm_module_enabled(module);
}

bool was_qm_module_installed_before(std::string_view module) {
  return uci_is_in_list("qm-core.modules.installed", module);
}

void enable_qm_module(std::string_view module) {
  prepare_qm_modules();
  warn_if_unknown_module(module);
  warn_if_not_installed_module(module);
  uci_add_list(ENABLED_LIST, module);
  apply_changes({"qm-core", std::string(module)});
}

void disable_qm_module(std::string_view module) {
  warn_if_unknown_module(module);
  if (!is_qm_module_enabled(module)) return;
  uci_delete_list(ENABLED_LIST, module);
  apply_changes({"qm-core", std::string(module)});
}

void warn_if_unknown_module(std::string_view module) {
  const auto known = get_qm_modules();
  if (has_item(known, module)) return;
  print_error(concat({"The quelmar module name '", module, "' is unknown - probably misspelled?"}));
  print_error(concat({"The following module names are known: ", join(known, " ")}));
}

void warn_if_not_installed_module(std::string_view module) {
  if (is_qm_module_installed(module)) return;
  print_error(concat(
      {"The quelmar module name '", module, "' is not installed - maybe you want to install it?"}));
}

}  // namespace qm
