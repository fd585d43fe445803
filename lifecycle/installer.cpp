#include "lifecycle/installer.h"

#include <unistd.h>

#include "lifecycle/repository.h"
#include "network/dns.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/custom_log.h"
#include "runtime/descriptor.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/pattern.h"
#include "runtime/process.h"
#include "runtime/task_queue.h"

namespace qm {
namespace {

/// The mesh has had its time by then; afterwards the web interface offers the installation.
constexpr Minutes REINSTALLATION_PERIOD{15};

/// A configuration that outlived its package is the rule after an upgrade, but reads like a
/// failure.
constexpr const char* HARMLESS_MESSAGES =
    "resolve_conffiles: Existing conffile /etc/config/(openvpn|olsrd2) is different from the "
    "conffile in the new package\\. The new conffile will be placed at "
    "/etc/config/(openvpn|olsrd2)-opkg\\.|^Collected errors:$";

Strings known_modules_where(bool (*condition)(std::string_view module)) {
  Strings modules;
  for (const auto& module : get_qm_modules()) {
    if (condition(module)) modules.push_back(module);
  }
  return modules;
}

void run_on_packages(Strings arguments, const Strings& packages) {
  append(arguments, packages);
  run_quelmar_opkg(arguments);
}

/// Reports a failure of the step and gives its status, so that the work can go on.
int attempt(const std::function<void()>& step) {
  return exit_status_of([&step] {
    step();
    return true;
  });
}

/// A new process does it, because this one does not know the operations that have just arrived.
void enable_installed_modules(const Strings& candidates) {
  const auto installed = known_modules_where(is_package_installed);
  Strings enabled;
  for (const auto& module : candidates) {
    if (!has_item(installed, module) || has_item(enabled, module)) continue;
    Command({"qm-function", "enable_qm_module", module}).run();
    enabled.push_back(module);
  }
}

void run_opkg_action(std::string_view action, const Strings& arguments) {
  if (action == "install") return install_from_quelmar_repository(arguments);
  if (action == "remove") return remove_quelmar_modules(arguments);
  if (action == "list") return list_repository_packages(arguments);
  run_on_packages({std::string(action)}, arguments);
}

/// The lines with the control characters within each replaced. What the package manager tells of
/// packages comes from the repository's lists, which the network's server chose, and reaches the
/// operator's terminal, where an escape sequence would act.
std::string printable_lines(std::string_view lines) {
  std::string shown;
  for (const auto& line : split(lines, '\n')) shown.append(printable(line)).push_back('\n');
  shown.pop_back();
  return shown;
}

}  // namespace

void install_from_quelmar_repository(const Strings& packages) {
  auto candidates = packages;
  append(candidates, get_not_installed_qm_modules());
  attempt([&packages] {
    run_quelmar_opkg({"update"});
    run_on_packages({"install"}, packages);
  });
  enable_installed_modules(candidates);
  for (const auto& package : packages) {
    if (!is_package_installed(package)) return;
  }
  attempt(save_qm_modules_list);
}

void remove_quelmar_modules(const Strings& modules) {
  // Without force, a package stays when one of its configuration files was changed.
  const int status = attempt([&modules] {
    run_on_packages({"--autoremove", "--force-remove", "remove"}, modules);
  });
  save_qm_modules_list();
  if (status != 0) throw ReportedFailure(status);
}

void save_qm_modules_list() {
  prepare_qm_modules();
  uci_replace_list("qm-core.modules.installed", known_modules_where(is_package_installed));
  apply_changes({"qm-core"});
}

Strings get_not_installed_qm_modules() {
  return known_modules_where([](std::string_view module) { return !is_package_installed(module); });
}

Strings get_missing_modules() {
  return known_modules_where([](std::string_view module) {
    return was_qm_module_installed_before(module) && !is_package_installed(module);
  });
}

void redirect_to_opkg_quelmar_logfile(std::string_view operation, const Strings& arguments) {
  const auto log_file = get_custom_log_filename("opkg_quelmar");
  const Pattern harmless(HARMLESS_MESSAGES, Pattern::extended);
  append_to_file(log_file, "");
  // A full disk must not leave the installation without a reader.
  const auto record = [&](std::string_view lines) {
    succeeds([&] { append_to_file(log_file, harmless.drop_lines_of(lines)); });
  };
  const auto work = [&] {
    return exit_status_of([&] { return run_operation(operation, arguments); });
  };
  const auto outcome = Command::forked(work).output_to(record).merge_errors().run();
  if (!outcome.ok()) throw ReportedFailure(outcome.status);
}

void install_missing_modules() {
  const auto missing = get_missing_modules();
  if (missing.empty()) return;
  if (has_quelmar_dns()) {
    msg_info(concat({"Installing missing modules: ", join(missing, " ")}));
    attempt([&] { redirect_to_opkg_quelmar_logfile("install_from_quelmar_repository", missing); });
  }
  if (get_uptime_minutes() < REINSTALLATION_PERIOD) schedule_this_program();
}

void run_opkg_command(std::string_view action, const Strings& arguments) {
  if (arguments.empty() && is_in_list(action, "install remove")) throw WrongUsage();
  const auto work = [&] { return attempt([&] { run_opkg_action(action, arguments); }); };
  const auto outcome = Command::forked(work)
                           .output_to([](std::string_view lines) { print(printable_lines(lines)); })
                           .errors_to([](std::string_view lines) {
                             if (!write_all(STDERR_FILENO, printable_lines(lines))) {
                               fail_with_errno("write", "the errors");
                             }
                           })
                           .run();
  if (!outcome.ok()) throw ReportedFailure(outcome.status);
}

}  // namespace qm
