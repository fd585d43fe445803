#include "lifecycle/operations.h"

#include "lifecycle/developer_tools.h"
#include "lifecycle/firmware.h"
#include "lifecycle/first_boot.h"
#include "lifecycle/installer.h"
#include "lifecycle/migrations.h"
#include "lifecycle/module_migrations.h"
#include "lifecycle/package_scripts.h"
#include "lifecycle/repository.h"
#include "lifecycle/restart_log.h"
#include "lifecycle/web_server.h"
#include "runtime/profiling.h"

namespace qm {
namespace {

void register_first_boot(Registry& registry) {
  registry.add_constant("DEFAULT_ENABLED_PACKAGES", DEFAULT_MODULES_ENABLED);
  registry.add_constant("DEFAULT_MODULES_ENABLED", DEFAULT_MODULES_ENABLED);
  registry.add_program("qm-core-init", initialise_core);
  registry.add_program("qm-password", set_initial_root_password);
}

void register_migrations(Registry& registry) {
  registry.add("transfer_gateway_uci_settings", transfer_gateway_uci_settings);
  registry.add_program("00_qm-migrations", run_migrations);
}

void register_firmware(Registry& registry) {
  registry.add_constant("LATEST_STABLE_FIRMWARE_BASE_URL", latest_stable_url());
  registry.add_constant("LATEST_STABLE_FIRMWARE_VERSION_INFO_URL",
                        latest_stable_url(VERSION_INFO_PATH));
  registry.add_constant("LATEST_STABLE_FIRMWARE_UPGRADE_MAP_URL",
                        latest_stable_url(UPGRADE_MAP_PATH));
  registry.add("get_qm_firmware_version", get_qm_firmware_version);
  registry.add("get_qm_firmware_version_latest_stable", get_qm_firmware_version_latest_stable);
  registry.add("get_qm_firmware_version_latest_stable_if_outdated",
               get_qm_firmware_version_latest_stable_if_outdated);
  registry.add("get_qm_firmware_upgrade_image_url", get_qm_firmware_upgrade_image_url);
  registry.add("get_device_model_id", get_device_model_id);
}

void register_restart_log(Registry& registry) {
  registry.add_constant("BANNER_MARKER", BANNER_MARKER);
  registry.add_constant("MAX_UPTIME_SECONDS", MAX_UPTIME_SECONDS.count());
  registry.add_constant("ACCEPTABLE_TIME_OFFSET", ACCEPTABLE_TIME_OFFSET.count());
  registry.add_program("qm-version-banner", write_firmware_header);
  registry.add_program("log_restart_timestamp", log_restart_timestamp);
}

void register_repository(Registry& registry) {
  registry.add_constant("QM_OPKG_REPOSITORY_URL_PREFIX", repository_url_prefix());
  registry.add_constant("QM_OPKG_CONF_PATH", QM_OPKG_CONF_PATH);
  registry.add("get_default_quelmar_opkg_repository_base_url",
               get_default_quelmar_opkg_repository_base_url);
  registry.add("get_configured_quelmar_opkg_repository_base_url",
               get_configured_quelmar_opkg_repository_base_url);
  registry.add("set_configured_quelmar_opkg_repository_url",
               set_configured_quelmar_opkg_repository_url, last_optional);
  registry.add("generate_quelmar_opkg_config", generate_quelmar_opkg_config, verbatim);
  registry.add("clear_cache_quelmar_opkg", clear_cache_quelmar_opkg);
  registry.add("run_quelmar_opkg", run_quelmar_opkg);
  registry.add_program("qm-opkg", tidy_platform_feeds);
  registry.add_program("qm-discard-download-url", discard_custom_repository_url);
}

void register_installer(Registry& registry) {
  registry.add("install_from_quelmar_repository", install_from_quelmar_repository);
  registry.add("remove_quelmar_modules", remove_quelmar_modules);
  registry.add("save_qm_modules_list", save_qm_modules_list);
  registry.add("get_not_installed_qm_modules", get_not_installed_qm_modules);
  registry.add("get_missing_modules", get_missing_modules);
  registry.add("redirect_to_opkg_quelmar_logfile", redirect_to_opkg_quelmar_logfile);
  registry.add("qm_opkg_postinst_default", qm_opkg_postinst_default);
  registry.add("qm_opkg_postrm_default", qm_opkg_postrm_default);
  registry.add_program("install_missing_modules", install_missing_modules);
  registry.add_tool("opkg-qmx", run_opkg_command,
                    "% install PACKAGE...\n"
                    "% remove MODULE...\n"
                    "% ACTION [ARGUMENT...]   any other action of the package manager, such as "
                    "update, list or info");
}

void register_developer_tools(Registry& registry) {
  registry.add_constant("PROFILING_DIR", PROFILING_DIR);
  registry.add("list_installed_packages_by_size", list_installed_packages_by_size);
  registry.add("clean_luci_restart", clean_luci_restart);
  registry.add("run_httpd_debug", run_httpd_debug);
  registry.add("get_function_names", get_function_names);
  registry.add("enable_profiling", enable_profiling);
  registry.add("summary_profiling", summary_profiling);
  registry.add("apply_repository_patch", apply_repository_patch);
}

}  // namespace

void register_lifecycle(Registry& registry) {
  register_first_boot(registry);
  register_migrations(registry);
  register_firmware(registry);
  register_restart_log(registry);
  register_repository(registry);
  register_installer(registry);
  register_developer_tools(registry);
}

}  // namespace qm
