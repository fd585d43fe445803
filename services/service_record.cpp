#include "services/service_record.h"

#include <algorithm>

#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/library.h"
#include "runtime/timestamps.h"
#include "services/key_value_list.h"

namespace qm {
namespace {

/// How often this process has changed a record. Several handles may lead to the same one.
unsigned record_changes = 0;

unsigned store_revision() { return current_generation() + record_changes; }

/// A name that begins with a dot is a draft, which a killed writer may leave behind.
bool is_record_name(std::string_view name) {
  return is_plain_file_name(name) && !starts_with(name, ".");
}

std::string persistent_path(std::string_view name) {
  return concat({PERSISTENT_SERVICE_STATUS_DIR, "/", name});
}

std::string volatile_path(std::string_view name) {
  return concat({VOLATILE_SERVICE_STATUS_DIR, "/", name});
}

bool is_persistent(std::string_view attribute) {
  static const auto attributes = get_variable("PERSISTENT_SERVICE_ATTRIBUTES");
  return is_in_list(attribute, attributes);
}

/// Of several values for one attribute the last one counts.
bool is_overruled(const DictEntry& entry, const DictEntries& entries) {
  return std::any_of(&entry + 1, entries.data() + entries.size(),
                     [&entry](const DictEntry& later) { return later.key == entry.key; });
}

}  // namespace

ServiceRecord::ServiceRecord(std::string_view name) : name_(name) {}
ServiceRecord::ServiceRecord(const ServiceRecord& other) = default;
ServiceRecord::ServiceRecord(ServiceRecord&& other) noexcept = default;
ServiceRecord& ServiceRecord::operator=(const ServiceRecord& other) = default;
ServiceRecord& ServiceRecord::operator=(ServiceRecord&& other) noexcept = default;
ServiceRecord::~ServiceRecord() = default;

void ServiceRecord::refresh() const {
  if (read_at_ == store_revision() || !is_record_name(name_)) return;
  persistent_ = read_text(persistent_path(name_));
  volatile_ = read_text(volatile_path(name_));
  read_at_ = store_revision();
}

bool ServiceRecord::exists() const {
  return is_record_name(name_) && file_exists(persistent_path(name_));
}

bool ServiceRecord::is_listed() const {
  refresh();
  return persistent_.size() > 1;
}

std::string ServiceRecord::get(std::string_view attribute, std::string_view fallback) const {
  refresh();
  auto value = dict_value(persistent_, attribute);
  value += dict_value(volatile_, attribute);
  if (value.empty()) value = fallback;
  return value;
}

std::optional<std::int64_t> ServiceRecord::get_integer(std::string_view attribute) const {
  return parse_integer(get(attribute));
}

std::optional<Uptime> ServiceRecord::get_uptime(std::string_view attribute) const {
  return parse_uptime(get(attribute));
}

std::string ServiceRecord::get_detail(std::string_view key, std::string_view fallback) const {
  auto value = get_from_key_value_list(key, ":", get("details"));
  if (value.empty()) value = fallback;
  return value;
}

Strings ServiceRecord::attributes() const {
  refresh();
  auto keys = dict_keys(persistent_);
  append(keys, dict_keys(volatile_));
  return keys;
}

void ServiceRecord::set(const DictEntries& values) const {
  if (!is_record_name(name_)) return;
  DictEntries for_flash;
  DictEntries for_memory;
  for (const auto& entry : values) {
    if (get(entry.key) == entry.value || is_overruled(entry, values)) continue;
    (is_persistent(entry.key) ? for_flash : for_memory).push_back(entry);
  }
  if (for_flash.empty() && for_memory.empty()) return;
  ++record_changes;
  // The persistent file makes a new service appear, and by then it should be complete.
  set_file_dict_values(volatile_path(name_), for_memory);
  set_file_dict_values(persistent_path(name_), for_flash);
}

void ServiceRecord::set(std::string_view attribute, std::string_view value) const {
  set(DictEntries{{std::string(attribute), std::string(value)}});
}

void ServiceRecord::set_detail(std::string_view key, std::string_view value) const {
  set("details", replace_in_key_value_list(key, ":", value, get("details")));
}

void ServiceRecord::erase() const {
  if (!is_record_name(name_)) return;
  ++record_changes;
  remove_file(persistent_path(name_));
  remove_file(volatile_path(name_));
}

Services get_services(std::string_view type) {
  Services services;
  for (const auto& name : sorted(list_directory(PERSISTENT_SERVICE_STATUS_DIR))) {
    ServiceRecord service(name);
    if (service.is_listed() && (type.empty() || service.type() == type)) {
      services.push_back(std::move(service));
    }
  }
  return services;
}

Services filter_services(Services services, bool (*passes)(const ServiceRecord&)) {
  services.erase(std::remove_if(services.begin(), services.end(),
                                [passes](const auto& service) { return !passes(service); }),
                 services.end());
  return services;
}

Services filter_services_by_value(Services services, const DictEntries& values) {
  const auto differs = [&values](const ServiceRecord& service) {
    return std::any_of(values.begin(), values.end(),
                       [&](const auto& entry) { return service.get(entry.key) != entry.value; });
  };
  services.erase(std::remove_if(services.begin(), services.end(), differs), services.end());
  return services;
}

}  // namespace qm
