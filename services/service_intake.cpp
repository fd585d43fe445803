#include "services/service_intake.h"

#include <algorithm>
#include <map>

#include "routing/daemon_processes.h"
#include "routing/route_cache.h"
#include "runtime/change_hooks.h"
#include "runtime/download.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "runtime/task_queue.h"
#include "runtime/timestamps.h"
#include "services/service_dependencies.h"

namespace qm {
namespace {

constexpr std::string_view INTAKE_TASK = "qm-function update_olsr_services";
constexpr Minutes QUICK_INTAKE_UPTIME{7};
constexpr std::size_t TOLERATED_SURPLUS_ANNOUNCEMENTS = 40;
constexpr Seconds ROUTE_RECOVERY_TIME{20};

/// The attributes from which a record's name is made.
DictEntries naming_attributes_of(const ServiceDescription& service) {
  return {{"service", service.type}, {"scheme", service.scheme},     {"host", service.host},
          {"port", service.port},    {"protocol", service.protocol}, {"path", service.path}};
}

DictEntries attributes_of(const ServiceDescription& service) {
  auto values = naming_attributes_of(service);
  values.push_back({"details", service.details});
  if (service.priority) values.push_back({"priority", *service.priority});
  return values;
}

/// The fields that make the name, as the log shows them.
std::string naming_text(const ServiceDescription& service) {
  Strings fields;
  for (const auto& entry : naming_attributes_of(service)) fields.push_back(entry.value);
  return printable(join(fields, " "));
}

/// Whether the record holds no other text in the place of one of the description's fields. A
/// record that lacks a field, as a row action once left one, gets it from the description.
bool agrees_with(const ServiceRecord& record, const ServiceDescription& service) {
  const auto naming = naming_attributes_of(service);
  return std::all_of(naming.begin(), naming.end(), [&record](const DictEntry& entry) {
    const auto stored = record.get(entry.key);
    return stored.empty() || stored == entry.value;
  });
}

/// The network's list, fetched from its own server over its own CA, and the operator.
bool is_authority(std::string_view source) { return source == "trusted" || source == "manual"; }

/// The authorities outrank the mesh: else a stranger who announced a twin of a service's name
/// first would keep the real service out.
bool gives_way_to(const ServiceRecord& record, std::string_view source) {
  return is_authority(source) && record.get("source") == "olsr";
}

/// An announcement only confirms a record that the list or the operator made. Owning it, the
/// announcer could let it expire by falling silent, taking the operator's choices and the tunnel
/// with it, and its stamps would keep the list from being fetched again.
bool outranks(const ServiceRecord& record, std::string_view source) {
  return source == "olsr" && is_authority(record.get("source"));
}

using Mentions = std::vector<std::size_t>;

/// Texts that differ only where a name has "_" name one record, so anyone in the mesh could point
/// another's record at a host of their choosing. A description must therefore agree with the
/// record that it names, unless the record gives way to it, and, while there is none, with all
/// others of the call that name it: the order of the lines is the announcer's to choose, so it
/// must not decide. Logs the others.
Mentions find_accepted(const ServiceRecord& record, const ServiceDescriptions& descriptions,
                       const Mentions& mentions, bool gives_way) {
  Mentions accepted;
  Mentions refused;
  for (const auto i : mentions) {
    (agrees_with(record, descriptions[i]) ? accepted : refused).push_back(i);
  }
  if (accepted.empty() && gives_way) accepted.swap(refused);
  for (const auto i : refused) {
    msg_info(concat({"Refusing a service whose record ", record.name(),
                     " holds other fields: ", naming_text(descriptions[i])}));
  }
  Strings texts;
  for (const auto i : accepted) texts.push_back(naming_text(descriptions[i]));
  if (sorted_unique(texts).size() < 2) return accepted;
  for (const auto i : accepted) {
    msg_info(concat({"Refusing a service whose record ", record.name(),
                     " others describe with other fields: ", naming_text(descriptions[i])}));
  }
  return {};
}

/// Gives the record the fields of the service, which outranks the announcements that made it.
/// What was made for the old fields goes with them: an instance would still lead to the old host,
/// and a test result or a route would speak for it.
void take_over(const ServiceRecord& record, const ServiceDescription& service,
               std::string_view source) {
  Strings changes;
  DictEntries forgotten{{"status", ""}, {"status_fail_counter", ""}, {"status_timestamp", ""}};
  for (const auto& entry : naming_attributes_of(service)) {
    const auto stored = record.get(entry.key);
    if (stored.empty() || stored == entry.value) continue;
    changes.push_back(concat({entry.key, " ", stored, " -> ", entry.value}));
    if (entry.key == "host") {
      forgotten.push_back({"distance", ""});
      forgotten.push_back({"hop_count", ""});
    }
  }
  if (changes.empty()) return;
  // The log makes a stranger's host printable.
  msg_info(concat({"A ", source, " service takes over the announced record ", record.name(), ": ",
                   join(changes, ", ")}));
  cleanup_service_dependencies(record);
  record.set(forgotten);
}

/// A stamp is lost at a reboot, so nothing expires until the node has been up for a lifetime.
void delete_unconfirmed(const DictEntries& kind, std::string_view lifetime_key,
                        const Strings& spared = {}) {
  const auto lifetime = parse_uptime(get_qm_core_default(lifetime_key));
  if (!lifetime) fail(concat({"The default ", lifetime_key, " is not a number"}));
  const auto limit = get_uptime_minutes() - *lifetime;
  if (limit <= Uptime::zero()) return;
  for (const auto& service : filter_services_by_value(get_services(), kind)) {
    if (has_item(spared, service.name())) continue;
    if (service.get_uptime("timestamp").value_or(Uptime::zero()) < limit) delete_service(service);
  }
}

std::string retrieve_service_lists() {
  std::string text;
  for (const auto& url : split_words(get_variable("SERVICES_LIST_URLS"))) {
    text += retrieve_service_list_url(url);
    // The next list must not continue this one's last line.
    if (!text.empty() && text.back() != '\n') text += '\n';
  }
  return text;
}

/// The first five minutes of each quarter hour, since the queue may run the job late.
bool is_intake_window() { return parse_integer(format_time(now(), "%M")).value_or(0) % 15 < 5; }

}  // namespace

ServiceRecord notify_service(std::string_view source, const ServiceDescription& description) {
  if (!is_well_formed(description)) {
    fail(concat({"Not a valid service: ", replace_all(to_text(description), "\t", " ")}));
  }
  auto services = notify_services(source, {description});
  if (services.empty()) {
    fail(concat({"The record ", get_service_name(description), " holds another service"}));
  }
  return std::move(services.front());
}

Services notify_services(std::string_view source, const ServiceDescriptions& descriptions) {
  std::map<std::string, Mentions> mentions;
  Strings hosts;
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    mentions[get_service_name(descriptions[i])].push_back(i);
    hosts.push_back(descriptions[i].host);
  }
  const auto distances = look_up_distances(hosts);
  const auto timestamp = decimal(get_uptime_minutes().count());
  std::vector<bool> is_taken(descriptions.size(), false);
  for (const auto& [name, indices] : mentions) {
    const ServiceRecord record(name);
    const bool gives_way = gives_way_to(record, source);
    const auto accepted = find_accepted(record, descriptions, indices, gives_way);
    if (accepted.empty()) continue;
    // Descriptions that share a record must not take turns in the flash at every intake.
    const auto last = accepted.back();
    if (gives_way) take_over(record, descriptions[last], source);
    DictEntries values;
    if (outranks(record, source)) {
      // What the gateway says of itself, such as its bandwidth, is still worth showing.
      values.push_back({"details", descriptions[last].details});
    } else {
      values = attributes_of(descriptions[last]);
      values.push_back({"timestamp", timestamp});
      values.push_back({"source", std::string(source)});
    }
    if (const auto& distance = distances[last]) {
      values.push_back({"distance", distance->etx});
      values.push_back({"hop_count", distance->hop_count});
    }
    record.set(values);
    for (const auto i : accepted) is_taken[i] = true;
  }
  Services services;
  for (std::size_t i = 0; i < descriptions.size(); ++i) {
    if (is_taken[i]) services.emplace_back(get_service_name(descriptions[i]));
  }
  return services;
}

ServiceDescriptions parse_service_lines(std::string_view text,
                                        ServiceDescription (*parse)(std::string_view line)) {
  ServiceDescriptions descriptions;
  while (!text.empty()) {
    const auto line = trim(take_line(text));
    if (line.empty() || starts_with(line, "#")) continue;
    auto description = parse(line);
    if (is_well_formed(description)) {
      descriptions.push_back(std::move(description));
    } else {
      // The operator reads the log on a terminal, which would obey a stranger's escape sequences.
      msg_info("Skipping a malformed service description: " + with_underscores(line, " \t:/|.#-"));
    }
  }
  return descriptions;
}

ServiceDescriptions get_olsr_services(std::string_view type) {
  if (!file_exists(SERVICES_FILE)) {
    msg_debug(concat({"no olsr-services file found: ", SERVICES_FILE}));
    return {};
  }
  auto services =
      parse_service_lines(join_lines(sorted_unique(read_lines(SERVICES_FILE))), parse_announcement);
  const auto is_other = [type](const auto& other) { return !type.empty() && other.type != type; };
  services.erase(std::remove_if(services.begin(), services.end(), is_other), services.end());
  return services;
}

void update_olsr_services() {
  const auto services = get_olsr_services();
  if (services.empty()) return;
  // Refused lines change nothing else: every intake that finds announcements refreshes the DNS
  // and NTP servers.
  notify_services("olsr", services);
  apply_changes({"qm-core"});
}

void remove_old_olsr_services() {
  // After the queue was held up, this job may come before the intake that is overdue. Deleting a
  // gateway then would end its tunnel and lose the operator's choices for it.
  Strings announced;
  for (const auto& service : get_olsr_services()) {
    // One that its record refuses does not refresh it, and must not keep it either: else a record
    // that an older firmware let a stranger rewrite would never make room for the real service.
    const ServiceRecord record(get_service_name(service));
    if (agrees_with(record, service)) announced.push_back(record.name());
  }
  delete_unconfirmed({{"source", "olsr"}}, "olsr_service_expire_minutes", announced);
  apply_changes({"qm-core"});
}

bool is_trusted_service_list_outdated() {
  std::optional<Uptime> newest;
  for (const auto& service : filter_services_by_value(get_services(), {{"source", "trusted"}})) {
    const auto stamp = service.get_uptime("timestamp");
    if (stamp > newest) newest = stamp;
  }
  return is_timestamp_older_minutes(newest, UPDATE_TRUSTED_SERVICES_PERIOD_MINUTES);
}

std::string retrieve_service_list_url(std::string_view url) {
  auto list = try_http_request(url);
  // A server's certificate cannot be checked until the node has the time and the network's CA.
  if (!list && !starts_with(url, "https://")) {
    msg_info(concat({"Failed to retrieve list of services from ", url}));
  }
  return std::move(list).value_or("");
}

void update_trusted_services_list() {
  const auto text = retrieve_service_lists();
  if (text.empty()) return msg_info("No trusted services discovered: skipping update.");
  for (const auto& service :
       notify_services("trusted", parse_service_lines(text, parse_trusted_service))) {
    if (starts_with(service.type(), RELAYABLE_SERVICE_PREFIX)) {
      call_if_available("pick_local_service_relay_port", {service.name()});
    }
  }
  delete_unconfirmed({{"service", "mesh"}, {"source", "trusted"}},
                     "trusted_service_expire_minutes");
  apply_changes({"qm-core"});
}

std::size_t count_surplus_announcements(std::string_view announcements) {
  Strings gateways;
  while (!announcements.empty()) {
    const auto line = take_line(announcements);
    if (starts_with(line, "openvpn:")) gateways.emplace_back(nth_word(line, 1));
  }
  return gateways.size() - sorted_unique(gateways).size();
}

void run_service_update_job() {
  if (is_intake_window()) schedule_task(INTAKE_TASK);
  if (is_trusted_service_list_outdated()) update_trusted_services_list();
}

void run_service_boot_job() {
  schedule_task(INTAKE_TASK);
  if (get_uptime_minutes() < QUICK_INTAKE_UPTIME) schedule_this_program();
}

// olsrd keeps the old announcements of a gateway that restarts with new bandwidth figures.
void remove_announcement_garbage() {
  if (count_surplus_announcements(read_text(SERVICES_FILE)) <= TOLERATED_SURPLUS_ANNOUNCEMENTS) {
    return;
  }
  Command({OLSRD_INIT_SCRIPT, "restart"}).run();
  // The watchdog and the route cache come next in the queue, and must find routes.
  sleep_for(ROUTE_RECOVERY_TIME);
}

}  // namespace qm
