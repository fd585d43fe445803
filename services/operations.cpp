#include "services/operations.h"

#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "services/key_value_list.h"
#include "services/service_dependencies.h"
#include "services/service_intake.h"
#include "services/service_log.h"
#include "services/service_moves.h"
#include "services/service_order.h"
#include "services/service_record.h"
#include "services/service_route.h"
#include "services/service_view.h"
#include "services/test_cycle.h"
#include "services/upstream_servers.h"
#include "site.h"

namespace qm {
namespace {

/// From arguments that are attributes and values in turn.
DictEntries to_entries(const Strings& pairs) {
  if (pairs.size() % 2 != 0) fail(concat({"The attribute '", pairs.back(), "' has no value"}));
  DictEntries entries;
  for (std::size_t i = 0; i < pairs.size(); i += 2) entries.push_back({pairs[i], pairs[i + 1]});
  return entries;
}

ServiceDescription to_description(const Strings& fields) {
  if (fields.size() != 6 && fields.size() != 7) {
    fail("A service has a type, scheme, host, port, protocol, path and perhaps details");
  }
  return {fields[0],
          fields[1],
          fields[2],
          fields[3],
          fields[4],
          fields[5],
          std::string(fields.size() == 7 ? trim(fields[6]) : "")};
}

void set_service_value(const ServiceRecord& service, const Strings& pairs) {
  const auto entries = to_entries(pairs);
  if (service.name().empty()) {
    const auto first = entries.empty() ? DictEntry() : entries.front();
    refuse(concat({"No service given for attribute change (", first.key, "=", first.value, ")"}));
  }
  service.set(entries);
}

std::string get_service_value(const ServiceRecord& service, Text attribute, Text fallback) {
  if (service.name().empty()) {
    refuse(concat({"No service given for attribute request ('", attribute, "')"}));
  }
  return service.get(attribute, fallback);
}

void delete_named_service(const ServiceRecord& service) {
  if (service.name().empty()) refuse("No service given for deletion");
  delete_service(service);
}

/// Without an argument, the node's setting.
std::optional<Sorting> to_sorting(Text argument) {
  return argument.empty() ? get_service_sorting() : parse_sorting(argument);
}

std::string priority_text(const ServiceRecord& service, Text mode) {
  const auto sorting = to_sorting(mode);
  auto standing = standing_of(service);
  if (!sorting && !standing.priority) {
    msg_error(concat({"Unknown sorting method for services: ", mode}));
    standing.rank = 1;
  }
  return number_text(
      sort_key(standing, sorting.value_or(Sorting::manual), get_local_bias_for_service(service)));
}

std::optional<std::string> distance_text(const ServiceRecord& service, Text mode) {
  const auto sorting = to_sorting(mode).value_or(Sorting::manual);
  if (const auto distance = get_distance_with_offset(service, sorting)) {
    return number_text(*distance);
  }
  if (sorting == Sorting::manual && !service.get("distance").empty()) {
    msg_debug(concat({"get_distance_with_offset: sorting '", mode.empty() ? to_text(sorting) : mode,
                      "' not implemented"}));
  }
  return std::nullopt;
}

void test_by_operation(Text operation, Minutes period, std::int64_t limit, Services services) {
  // A misspelt name would mark every service as failed.
  if (!is_function_available(operation)) fail(concat({"'", operation, "' is not a function"}));
  const auto test = [operation](const ServiceRecord& service) {
    return run_operation(operation, {service.name()});
  };
  run_cyclic_service_tests(std::move(services), test, period, limit);
}

void register_records(Registry& registry) {
  registry.add_constant("PERSISTENT_SERVICE_STATUS_DIR", PERSISTENT_SERVICE_STATUS_DIR);
  registry.add_constant("VOLATILE_SERVICE_STATUS_DIR", VOLATILE_SERVICE_STATUS_DIR);
  registry.add_constant("PERSISTENT_SERVICE_ATTRIBUTES", PERSISTENT_SERVICE_ATTRIBUTES);
  registry.add_constant("RELAYABLE_SERVICE_PREFIX", RELAYABLE_SERVICE_PREFIX);
  registry.add("get_service_name",
               [](const Strings& fields) { return get_service_name(to_description(fields)); });
  registry.add(
      "is_existing_service", [](const ServiceRecord& service) { return service.exists(); },
      last_optional);
  registry.add("get_services", get_services, last_optional);
  registry.add(
      "filter_services_by_value",
      [](const Strings& pairs, Services services) {
        return filter_services_by_value(std::move(services), to_entries(pairs));
      },
      from_input);
  registry.add("set_service_value", set_service_value);
  registry.add("get_service_value", get_service_value, verbatim | last_optional);
  registry.add("get_service_attributes",
               [](const ServiceRecord& service) { return service.attributes(); });
}

void register_details(Registry& registry) {
  registry.add(
      "get_service_detail",
      [](const ServiceRecord& service, Text key, Text fallback) {
        return service.get_detail(key, fallback);
      },
      verbatim | last_optional);
  registry.add("set_service_detail", [](const ServiceRecord& service, Text key, Text value) {
    service.set_detail(key, value);
  });
  registry.add("get_from_key_value_list", get_from_key_value_list, from_input | verbatim);
  registry.add("replace_in_key_value_list", replace_in_key_value_list, from_input);
}

void register_dependencies(Registry& registry) {
  registry.add("_add_service_dependency", add_service_dependency);
  registry.add("service_add_uci_dependency", service_add_uci_dependency);
  registry.add("service_add_file_dependency", service_add_file_dependency);
  registry.add("cleanup_service_dependencies", cleanup_service_dependencies);
  registry.add("delete_service", delete_named_service, last_optional);
}

void register_views(Registry& registry) {
  registry.add_constant("SERVICES_LOG_BASE", SERVICES_LOG_BASE);
  registry.add(
      "pipe_service_attribute",
      [](Text attribute, std::optional<Text> fallback, const Services& services) {
        return pipe_service_attribute(services, attribute, fallback.value_or(""));
      },
      from_input);
  registry.add("print_services", print_services, verbatim | last_optional);
  registry.add("get_service_as_csv", get_service_as_csv, or_false);
  registry.add("get_service_log_filename", get_service_log_filename, verbatim);
  registry.add("get_service_log_content", get_service_log_content, verbatim);
  registry.add("get_safe_filename", get_safe_filename);
}

void register_order(Registry& registry) {
  registry.add_constant("DEFAULT_SERVICE_SORTING", to_text(DEFAULT_SERVICE_SORTING));
  registry.add_constant("DEFAULT_SERVICE_RANK", DEFAULT_SERVICE_RANK);
  registry.add_constant("LOCAL_BIAS_MODULO", LOCAL_BIAS_MODULO);
  registry.add("get_service_priority", priority_text, last_optional);
  registry.add("get_distance_with_offset", distance_text, last_optional);
  registry.add("sort_services_by_priority", sort_services_by_priority, from_input);
  registry.add(
      "filter_reachable_services",
      [](Services services) { return filter_services(std::move(services), is_reachable); },
      from_input);
  registry.add(
      "filter_enabled_services",
      [](Services services) { return filter_services(std::move(services), is_enabled); },
      from_input);
  registry.add("get_service_sorting", get_service_sorting, verbatim);
  registry.add("set_service_sorting", set_service_sorting);
  registry.add("get_local_bias_number", get_local_bias_number, verbatim);
  registry.add("_get_local_bias_for_service", get_local_bias_for_service, verbatim);
  registry.add("is_service_routed_via_wan", is_service_routed_via_wan, last_optional);
}

template <Move move>
void move_by(const ServiceRecord& service, Text type) {
  move_service(service, move, type);
}

void register_moves(Registry& registry) {
  registry.add("move_service_up", move_by<Move::up>, last_optional);
  registry.add("move_service_down", move_by<Move::down>, last_optional);
  registry.add("move_service_top", move_by<Move::top>, last_optional);
  registry.add("_distribute_service_ranks", distribute_service_ranks);
}

void register_intake(Registry& registry) {
  const auto list_url = concat({site::SERVICE_LIST_SERVER_URL, "/user-services.csv"});
  registry.add_constant("USER_SERVICES_URL", list_url);
  registry.add_constant("SERVICES_LIST_URLS", list_url);
  registry.add_constant("SERVICES_FILE", SERVICES_FILE);
  registry.add_constant("UPDATE_TRUSTED_SERVICES_PERIOD_MINUTES",
                        UPDATE_TRUSTED_SERVICES_PERIOD_MINUTES.count());
  registry.add("notify_service", [](Text source, const Strings& fields) {
    return notify_service(source, to_description(fields));
  });
  registry.add(
      "notify_services",
      [](Text source, Text lines) {
        return notify_services(source, parse_service_lines(lines, parse_service_fields));
      },
      from_input);
  registry.add(
      "parse_olsr_service_descriptions",
      [](Text lines) { return parse_service_lines(lines, parse_announcement); }, from_input);
  registry.add("get_olsr_services", get_olsr_services, last_optional);
  registry.add("update_olsr_services", update_olsr_services);
  registry.add("remove_old_olsr_services", remove_old_olsr_services);
  registry.add("is_trusted_service_list_outdated", is_trusted_service_list_outdated);
  registry.add("retrieve_service_list_url", retrieve_service_list_url, verbatim);
  registry.add("update_trusted_services_list", update_trusted_services_list);
  registry.add_program("qm_update_services", run_service_update_job);
  registry.add_program("update_services", run_service_boot_job);
  registry.add_program("olsrd_nameservice_garbage_removal", remove_announcement_garbage);
}

void register_test_cycle(Registry& registry) {
  registry.add("run_cyclic_service_tests", test_by_operation, from_input);
  registry.add("_notify_service_success", notify_service_success);
  registry.add("_notify_service_failure", notify_service_failure);
}

void register_upstream_servers(Registry& registry) {
  registry.add_constant("INTERN_DNS_DOMAIN", site::INTERN_DNS_DOMAIN);
  registry.add_constant("DNSMASQ_SERVERS_FILE_DEFAULT", DNSMASQ_SERVERS_FILE_DEFAULT);
  registry.add_constant("FALLBACK_DNS_SERVERS", join(fallback_dns_servers(), " "));
  registry.add_constant("FALLBACK_NTP_SERVERS", join(fallback_ntp_servers(), " "));
  registry.add("update_dns_servers", update_dns_servers);
  registry.add("update_ntp_servers", update_ntp_servers);
}

}  // namespace

void register_services(Registry& registry) {
  register_records(registry);
  register_details(registry);
  register_dependencies(registry);
  register_views(registry);
  register_order(registry);
  register_moves(registry);
  register_intake(registry);
  register_test_cycle(registry);
  register_upstream_servers(registry);
}

}  // namespace qm
