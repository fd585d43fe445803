/*
 * Turns service records into OpenVPN client instances and follows them until they end. Enabling
 * writes a configuration file, notes it and the `openvpn` section in the record for later removal,
 * and applies the package. On an up event the process id is copied into an indicator file, and the
 * state is worked out from the two id files and the live processes. A section counts as an
 * instance only if its `config` option is the path derived from its name; disabling and the
 * clean-up of stale instances rely on that.
 */
#include "vpn/openvpn_instances.h"

#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/custom_log.h"
#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/system_state.h"
#include "services/service_dependencies.h"
#include "services/service_record.h"
#include "vpn/openvpn_config.h"

namespace qm {
namespace {

constexpr std::string_view CONFIG_SUFFIX = ".conf";
constexpr std::string_view INDICATOR_ATTRIBUTE = "openvpn_established_indicator_file";

std::string config_file_of(std::string_view service) {
  return concat({OPENVPN_CONFIG_BASEDIR, "/", service, CONFIG_SUFFIX});
}

std::string section_path_of(std::string_view service) { return concat({"openvpn.", service}); }

/// Any other name would select an option, or a section by its position.
std::optional<UciSection> section_of(std::string_view service) {
  if (!is_alphanumeric(service, "_")) return std::nullopt;
  return uci_section(section_path_of(service));
}

/// The operator's own sections, and the platform's samples, are none of our business.
bool is_instance(const UciSection& section) {
  return section.get("config") == config_file_of(section.name);
}

bool names_openvpn_process(std::string_view pid_file) {
  return check_pid_file(pid_file, "openvpn");
}

// Undoes `config_file_of`: "/var/etc/openvpn/vpn_1.conf" gives "vpn_1".
std::string_view service_of_event() {
  auto name = base_name(environment_value("config"));
  if (ends_with(name, CONFIG_SUFFIX)) name.remove_suffix(CONFIG_SUFFIX.size());
  return name;
}

// Prefers the duration from the environment, else takes the time since the daemon's start: 1060
// now and 1000 at the start give "60". An unreadable start time counts as now and gives "0".
std::string connection_seconds() {
  const auto duration = environment_value("time_duration");
  if (!duration.empty()) return std::string(duration);
  const auto now = epoch_seconds().count();
  return decimal(now - parse_integer(environment_value("daemon_start_time")).value_or(now));
}

void log_event(std::string_view log_name, std::string_view event, bool is_lost) {
  const auto peer =
      concat({environment_value("remote_1"), ":", environment_value("remote_port_1")});
  if (event == "up") {
    append_to_custom_log(log_name, event, concat({"Connecting to ", peer}));
  } else if (event == "down") {
    append_to_custom_log(log_name, event,
                         concat({is_lost ? "Lost" : "Closing", " connection with ", peer, " after ",
                                 connection_seconds(), "s"}));
  } else {
    append_to_custom_log(log_name, "other", peer);
  }
}

/// A host that has gone silent has most likely done so on its other ports and protocols too.
void forget_test_results_of_host(const ServiceRecord& service) {
  const auto now = decimal(get_uptime_minutes().count());
  for (const auto& sibling :
       filter_services_by_value(get_services(service.type()), {{"host", service.host()}})) {
    sibling.set({{"status", ""}, {"status_timestamp", now}});
  }
}

// A missing configuration or id file leads to removal, and the service's status stays. With both
// files but no live process the status becomes "n" first. A running client is left alone.
void remove_if_stale(const std::string& service) {
  const auto pid_file = get_openvpn_service_pid_file(service);
  if (!file_exists(config_file_of(service)) || !file_exists(pid_file)) {
    msg_info("Removing a reboot-fragment of a previously used openvpn connection: " + service);
  } else if (names_openvpn_process(pid_file)) {
    return;
  } else {
    msg_info("Marking a possibly interrupted openvpn connection as broken: " + service);
    ServiceRecord(service).set("status", "n");
  }
  disable_openvpn_service(service);
}

}  // namespace

void update_vpn_config(std::string_view service, std::string_view file) {
  // Built first, so that a refused record fails before anything is noted or written.
  const auto config = get_openvpn_config(service);
  service_add_file_dependency(ServiceRecord(service), file);
  replace_file(file, config);
}

bool enable_openvpn_service(std::string_view service) {
  if (!openvpn_service_has_certificate_and_key(service)) {
    msg_info(
        concat({"Refuse to enable openvpn server ('", service, "'): missing key or certificate"}));
    return false;
  }
  const auto file = config_file_of(service);
  const auto section = section_path_of(service);
  update_vpn_config(service, file);
  service_add_uci_dependency(ServiceRecord(service), section);
  // Creates the section by giving it a type, before the options go into it.
  uci_set(section, "openvpn");
  uci_set_options(section, {{"enabled", "1"}, {"config", file}});
  apply_changes({"openvpn"});
  return true;
}

void disable_openvpn_service(std::string_view service) {
  // Read before the clean-up, which may delete the section; the copy still tells afterwards
  // whether it was an instance. Without a section the record's dependencies stay as they are.
  const auto section = section_of(service);
  if (!section) return;
  cleanup_service_dependencies(ServiceRecord(service));
  if (is_instance(*section)) uci_delete(section->path);
}

InstanceState get_openvpn_service_state(std::string_view service) {
  // The main id file decides first, so an indicator left by an ended process does not count by
  // itself.
  if (!section_of(service) || !names_openvpn_process(get_openvpn_service_pid_file(service))) {
    return InstanceState::none;
  }
  return names_openvpn_process(ServiceRecord(service).get(INDICATOR_ATTRIBUTE))
             ? InstanceState::active
             : InstanceState::connecting;
}

void log_openvpn_events_and_disconnect_if_requested(std::string_view log_name) {
  const auto event = environment_value("script_type");
  // Only a down event caused by `ping-restart` counts as lost. After any other end the instance
  // and the test results stay.
  const bool is_lost = event == "down" && environment_value("signal") == "ping-restart";
  log_event(log_name, event, is_lost);

  const ServiceRecord service(service_of_event());
  // The name comes from the environment and becomes part of file paths below.
  if (!is_plain_file_name(service.name())) return;
  const auto pid_file = get_openvpn_service_pid_file(service.name());
  const auto indicator = service.get(INDICATOR_ATTRIBUTE, pid_file + ".established");
  // Stored so that the state query, which looks only in the record, finds the file.
  service.set(INDICATOR_ATTRIBUTE, indicator);
  if (event == "up") {
    // With the process id as its content, the indicator can be checked like an id file.
    replace_file(indicator, read_text(pid_file));
  } else if (is_lost) {
    forget_test_results_of_host(service);
    disable_openvpn_service(service.name());
    remove_file(pid_file);
    remove_file(indicator);
  }
}

void cleanup_stale_openvpn_services() {
  for (const auto& section : find_all_uci_sections("openvpn", "openvpn")) {
    if (is_instance(section)) remove_if_stale(section.name);
  }
  // One apply after the loop covers the removals that were only staged.
  apply_changes({"openvpn"});
}

}  // namespace qm
