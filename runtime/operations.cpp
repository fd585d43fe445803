#include "runtime/operations.h"

#include <unistd.h>

#include "runtime/banner.h"
#include "runtime/change_hooks.h"
#include "runtime/clock.h"
#include "runtime/config_store.h"
#include "runtime/crontab.h"
#include "runtime/custom_log.h"
#include "runtime/dict_file.h"
#include "runtime/download.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/lock.h"
#include "runtime/log.h"
#include "runtime/module_index.h"
#include "runtime/optional_modules.h"
#include "runtime/random.h"
#include "runtime/run_parts.h"
#include "runtime/system_state.h"
#include "runtime/task_queue.h"
#include "runtime/timestamps.h"

namespace qm {
namespace {

/// From arguments of the form "<option>=<value>".
UciSettings to_settings(const Strings& pairs) {
  UciSettings settings;
  for (const auto& pair : pairs) {
    if (!contains(pair, "=")) fail(concat({"'", pair, "' is not of the form <option>=<value>"}));
    settings.push_back({std::string(before(pair, "=")), std::string(after(pair, "="))});
  }
  return settings;
}

/// The lines of the files, or without any those of standard input.
std::string read_files_or_input(const Strings& paths) {
  if (paths.empty()) return read_all(STDIN_FILENO);
  std::string text;
  for (const auto& path : paths) text += join_lines(read_lines(path));
  return text;
}

void register_library(Registry& registry) {
  registry.add_constant("QM_SHELL_MODULES_DIR", QM_SHELL_MODULES_DIR);
  registry.add_constant("QM_SHELL_MINIMIZED", QM_SHELL_MINIMIZED);
  registry.add("is_function_available", is_function_available);
  registry.add("get_variable", get_variable);
  registry.add("clear_caches", clear_caches);
  registry.add("error_trap", error_trap);
  registry.add("run_delayed_in_background", run_delayed_in_background);
}

void register_log(Registry& registry) {
  registry.add_constant("LOG_MESSAGE_LENGTH", LOG_MESSAGE_LENGTH);
  registry.add("msg_debug", msg_debug);
  registry.add("msg_info", msg_info);
  registry.add("msg_error", msg_error);
  registry.add("add_banner_event", add_banner_event, last_optional);
  registry.add("clean_restart_log", clean_restart_log);
  registry.add("append_to_custom_log", append_to_custom_log);
  registry.add("get_custom_log_filename", get_custom_log_filename);
  registry.add("get_custom_log_content", get_custom_log_content, verbatim);
}

void register_helpers(Registry& registry) {
  registry.add("acquire_lock", acquire_lock);
  registry.add("is_lock_available", is_lock_available);
  registry.add("get_uptime_minutes", get_uptime_minutes);
  registry.add("get_uptime_seconds", get_uptime_seconds);
  registry.add("is_timestamp_older_minutes", is_timestamp_older_minutes);
  registry.add("is_file_timestamp_older_minutes", is_file_timestamp_older_minutes);
  registry.add("get_random", get_random);
  registry.add("update_file_if_changed", update_file_if_changed, from_input);
  registry.add("line_in_file", line_in_file);
  registry.add("is_in_list", is_in_list);
  registry.add("get_filesize", get_filesize);
  registry.add("get_memory_size", get_memory_size);
  registry.add("check_pid_file", check_pid_file);
  registry.add("system_service_check", system_service_check);
  registry.add("http_request", http_request, verbatim);
}

void register_task_queue(Registry& registry) {
  registry.add_constant("SCHEDULING_DIR", SCHEDULING_DIR);
  registry.add_constant("CRON_LOCK_FILE", CRON_LOCK_FILE);
  registry.add_constant("CRON_LOCK_MAX_AGE_MINUTES", CRON_LOCK_MAX_AGE_MINUTES.count());
  registry.add_constant("CRON_LOCK_WAIT_TIMEOUT_SECONDS", CRON_LOCK_WAIT_TIMEOUT_SECONDS.count());
  registry.add("schedule_task", schedule_task, from_input);
  registry.add("schedule_parts", schedule_parts);
  registry.add("run_scheduled_tasks", run_scheduled_tasks);
  registry.add("run_with_cron_lock", run_with_cron_lock);
  registry.add("_get_parts_dir_files", get_parts_dir_files);
  registry.add("run_parts", run_parts);
  registry.add("add_crontab_entries", add_crontab_entries);
}

void register_config_store(Registry& registry) {
  registry.add(
      "uci_get",
      [](Text path, Text fallback) {
        auto value = uci_find(path);
        if (!value && !fallback.empty()) value = fallback;
        return value;
      },
      last_optional);
  registry.add("uci_is_true", uci_is_true);
  registry.add("uci_is_false", uci_is_false);
  registry.add("uci_get_list", uci_get_list);
  registry.add("uci_get_list_index", uci_get_list_index);
  registry.add("uci_is_in_list", uci_is_in_list);
  registry.add("uci_add_list", uci_add_list);
  registry.add("uci_delete_list", uci_delete_list);
  registry.add("uci_replace_list", uci_replace_list, from_input);
  registry.add("uci_delete", uci_delete);
  registry.add("find_all_uci_sections", [](Text package, Text type, const Strings& pairs) {
    return find_all_uci_sections(package, type, to_settings(pairs));
  });
  registry.add("find_first_uci_section", [](Text package, Text type, const Strings& pairs) {
    return find_first_uci_section(package, type, to_settings(pairs));
  });
  registry.add("create_uci_section_if_missing", [](Text package, Text type, const Strings& pairs) {
    return create_uci_section_if_missing(package, type, to_settings(pairs));
  });
  registry.add("prepare_qm_uci_settings", prepare_qm_uci_settings);
  registry.add("apply_changes", apply_changes);
  registry.add_program("100-qm-core", run_core_hook);
}

void register_dict_files(Registry& registry) {
  registry.add_constant("QM_CORE_DEFAULTS_FILE", QM_CORE_DEFAULTS_FILE);
  registry.add(
      "_get_file_dict_value",
      [](Text key, const Strings& paths) { return dict_value(read_files_or_input(paths), key); },
      verbatim);
  registry.add("_get_file_dict_keys",
               [](const Strings& paths) { return dict_keys(read_files_or_input(paths)); });
  registry.add("_set_file_dict_value", [](Text path, Text key, Text value) {
    set_file_dict_values(path, {{std::string(key), std::string(value)}});
  });
  registry.add("get_qm_core_default", get_qm_core_default, verbatim);
}

void register_optional_modules(Registry& registry) {
  registry.add("get_qm_modules", get_qm_modules);
  registry.add("is_package_installed", is_package_installed);
  registry.add("is_qm_module_installed", is_qm_module_installed);
  registry.add("_is_qm_module_enabled", is_qm_module_enabled);
  registry.add("is_qm_module_installed_and_enabled", is_qm_module_installed_and_enabled);
  registry.add("was_qm_module_installed_before", was_qm_module_installed_before);
  registry.add("enable_qm_module", enable_qm_module);
  registry.add("disable_qm_module", disable_qm_module);
  registry.add("warn_if_unknown_module", warn_if_unknown_module);
  registry.add("warn_if_not_installed_module", warn_if_not_installed_module);
  registry.add("_prepare_qm_modules", prepare_qm_modules);
}

}  // namespace

void register_runtime(Registry& registry) {
  register_library(registry);
  register_log(registry);
  register_helpers(registry);
  register_task_queue(registry);
  register_config_store(registry);
  register_dict_files(registry);
  register_optional_modules(registry);
}

}  // namespace qm
