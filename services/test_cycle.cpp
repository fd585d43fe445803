#include "services/test_cycle.h"

#include "runtime/config_package.h"
#include "runtime/failure.h"
#include "runtime/log.h"
#include "runtime/timestamps.h"
#include "services/service_order.h"

namespace qm {
namespace {

Uptime last_test_of(const ServiceRecord& service) {
  return service.get_uptime("status_timestamp").value_or(Uptime::zero());
}

bool was_tested_before(const ServiceRecord& one, const ServiceRecord& other) {
  if (last_test_of(one) != last_test_of(other)) return last_test_of(one) < last_test_of(other);
  return one.name() < other.name();
}

bool test_and_mark(const ServiceRecord& service, const ServiceTest& test, std::int64_t limit) {
  bool passed = false;
  succeeds([&] { passed = test(service); });
  passed ? notify_service_success(service) : notify_service_failure(service, limit);
  return passed;
}

}  // namespace

Health parse_health(std::string_view status) {
  if (status.empty()) return Health::undecided;
  return uci_is_false(status) ? Health::failed : Health::working;
}

Health health_of(const ServiceRecord& service) { return parse_health(service.get("status")); }

TestStep next_test_step(Health health, bool is_due) {
  if (health == Health::undecided || is_due) return TestStep::test_now;
  return health == Health::working ? TestStep::count_as_working : TestStep::keep_for_retest;
}

std::string_view status_after_failure(std::string_view status, std::int64_t failures,
                                      std::int64_t limit) {
  if (failures >= limit) return "false";
  return parse_health(status) == Health::failed ? status : "";
}

void notify_service_success(const ServiceRecord& service) {
  service.set({{"status", "true"},
               {"status_fail_counter", ""},
               {"status_timestamp", decimal(get_uptime_minutes().count())}});
}

void notify_service_failure(const ServiceRecord& service, std::int64_t limit) {
  const auto failures = service.get_integer("status_fail_counter").value_or(0) + 1;
  service.set(
      {{"status", std::string(status_after_failure(service.get("status"), failures, limit))},
       {"status_fail_counter", decimal(failures)},
       {"status_timestamp", decimal(get_uptime_minutes().count())}});
}

void run_cyclic_service_tests(Services services, const ServiceTest& test, Minutes period,
                              std::int64_t limit) {
  const auto candidates = sort_services_by_priority(filter_usable_services(std::move(services)));
  bool one_works = false;
  const ServiceRecord* oldest_failed = nullptr;
  for (const auto& service : candidates) {
    const bool is_due = is_timestamp_older_minutes(last_test_of(service), period);
    switch (next_test_step(health_of(service), is_due)) {
      case TestStep::test_now:
        if (test_and_mark(service, test, limit)) {
          return msg_debug(concat({"service ", service.name(), " successfully tested"}));
        }
        msg_debug(concat({"failed to verify ", service.name()}));
        break;
      case TestStep::count_as_working: one_works = true; break;
      case TestStep::keep_for_retest:
        if (oldest_failed == nullptr || was_tested_before(service, *oldest_failed)) {
          oldest_failed = &service;
        }
    }
  }
  if (one_works || oldest_failed == nullptr) return;
  msg_debug(
      concat({"there is no service to be tested - thus we pick the service with the oldest "
              "test timestamp: ",
              oldest_failed->name()}));
  test_and_mark(*oldest_failed, test, limit);
}

}  // namespace qm
