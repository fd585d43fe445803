// The record store: what the node knows about each service, in two dictionary files of one name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/clock.h"
#include "runtime/dict_file.h"
#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view PERSISTENT_SERVICE_STATUS_DIR = "/etc/qm-services.d";
constexpr std::string_view VOLATILE_SERVICE_STATUS_DIR = "/tmp/qm-services-volatile.d";

/// These live in the flash, with those that modules add to the list; all others live in RAM.
constexpr std::string_view PERSISTENT_SERVICE_ATTRIBUTES =
    "service scheme host port protocol path uci_dependency file_dependency priority rank offset "
    "disabled source";

/// Marks the type of a service that this node relays.
constexpr std::string_view RELAYABLE_SERVICE_PREFIX = "proxy-";

/// A handle to one record, which need not exist. It reads the files at the first question, and
/// again only when this process may have changed a record since (see generation.h): asking is
/// cheap, and a handle may be kept. A name that is no plain file name has no attributes and takes
/// none.
class QM_EXPORT ServiceRecord {
 public:
  explicit ServiceRecord(std::string_view name);
  ServiceRecord(const ServiceRecord& other);
  ServiceRecord(ServiceRecord&& other) noexcept;
  ServiceRecord& operator=(const ServiceRecord& other);
  ServiceRecord& operator=(ServiceRecord&& other) noexcept;
  ~ServiceRecord();

  const std::string& name() const { return name_; }

  /// Whether it has a persistent file. A record without one serves as a cache in RAM.
  bool exists() const;

  /// Whether that file holds anything. An empty record is not among the `get_services`.
  bool is_listed() const;

  /// The attribute's value; `fallback` when it is missing or empty.
  std::string get(std::string_view attribute, std::string_view fallback = {}) const;

  /// Nothing when the attribute is not a whole number.
  std::optional<std::int64_t> get_integer(std::string_view attribute) const;
  std::optional<Uptime> get_uptime(std::string_view attribute) const;

  /// The value of a "<key>:<value>" token of `details`; `fallback` when it is missing or empty.
  std::string get_detail(std::string_view key, std::string_view fallback = {}) const;

  std::string type() const { return get("service"); }
  std::string host() const { return get("host"); }
  std::string port() const { return get("port"); }

  /// The attributes that have a line, the persistent ones first.
  Strings attributes() const;

  /// Stores the values that differ, with at most one write per file. An empty value clears.
  void set(const DictEntries& values) const;
  void set(std::string_view attribute, std::string_view value) const;
  void set_detail(std::string_view key, std::string_view value) const;

  /// Removes both files and nothing else: see `delete_service`.
  void erase() const;

 private:
  void refresh() const;

  std::string name_;
  mutable std::optional<unsigned> read_at_;
  mutable std::string persistent_;
  mutable std::string volatile_;
};
using Services = std::vector<ServiceRecord>;

/// An operation that yields a service prints its name.
inline const std::string& to_text(const ServiceRecord& service) { return service.name(); }

/// The services of a type, or all of them, in the byte order of their names.
QM_EXPORT Services get_services(std::string_view type = {});

/// The services that pass the check, in their order.
QM_EXPORT Services filter_services(Services services, bool (*passes)(const ServiceRecord&));

/// The services that have all these values. An empty value matches a missing attribute.
QM_EXPORT Services filter_services_by_value(Services services, const DictEntries& values);

}  // namespace qm
