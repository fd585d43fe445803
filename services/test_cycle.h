// Testing services in turn until one works, and keeping the results for a while.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/export.h"
#include "services/service_record.h"

namespace qm {

/// What the attribute `status` says. A service is undecided until it passes a test, and again from
/// its first failure until it reaches the limit.
enum class Health { undecided, working, failed };

Health parse_health(std::string_view status);
QM_EXPORT Health health_of(const ServiceRecord& service);

/// What a cycle does with one service.
enum class TestStep { test_now, count_as_working, keep_for_retest };
TestStep next_test_step(Health health, bool is_due);

/// The attribute `status` after a failed test, which is number `failures` in a row.
std::string_view status_after_failure(std::string_view status, std::int64_t failures,
                                      std::int64_t limit);

void notify_service_success(const ServiceRecord& service);
void notify_service_failure(const ServiceRecord& service, std::int64_t limit);

/// Tells whether the service works. A `Failure` counts as no.
using ServiceTest = std::function<bool(const ServiceRecord&)>;

/// Tests the usable services that are due, best first, until one passes. When none works, the one
/// that failed longest ago gets another try, so that a short outage does not cost a whole period.
QM_EXPORT void run_cyclic_service_tests(Services services, const ServiceTest& test, Minutes period,
                                        std::int64_t limit);

}  // namespace qm
