// Which services can be used, which of them is best, and the operator's say in that.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/export.h"
#include "services/service_record.h"

namespace qm {

enum class Sorting { etx, hop, manual };
constexpr Sorting DEFAULT_SERVICE_SORTING = Sorting::etx;

/// Stands in for a missing rank or distance, so that such a service comes behind all others.
constexpr int DEFAULT_SERVICE_RANK = 10000;
constexpr int LOCAL_BIAS_MODULO = 10;

std::string_view to_text(Sorting sorting);
std::optional<Sorting> parse_sorting(std::string_view text);

/// The node's setting. In the place of a missing or unknown one, the default is staged.
QM_EXPORT Sorting get_service_sorting();

/// Stores and applies a new setting. Logs an unknown one and answers false.
bool set_service_sorting(std::string_view sorting);

/// It has a route or a fixed priority, or the operator added it.
bool is_reachable(const ServiceRecord& service);
QM_EXPORT bool is_enabled(const ServiceRecord& service);

/// The services that are reachable and enabled, in their order.
QM_EXPORT Services filter_usable_services(Services services);

/// A whole number in full, any other with six significant digits.
QM_EXPORT std::string number_text(double number);

/// What a record holds about its place in the order.
struct Standing {
  std::optional<double> priority;
  std::optional<double> distance;
  std::optional<double> hop_count;
  std::optional<double> rank;
  double offset = 0;
};
Standing standing_of(const ServiceRecord& service);

/// The ETX or the hop count with the offset; nothing without a route, and for manual sorting.
std::optional<double> distance_with_offset(const Standing& standing, Sorting sorting);
QM_EXPORT std::optional<double> get_distance_with_offset(const ServiceRecord& service,
                                                         Sorting sorting);

/// Lower is better. The tie-break digit only decides between services that are equally good.
double sort_key(const Standing& standing, Sorting sorting, int tie_break);

/// Differs from node to node, so that not all of them pick the same of several equal services.
int tie_break_digit(std::string_view service, std::string_view local_bias_number);
int get_local_bias_for_service(const ServiceRecord& service);

/// The node's own random number, drawn at the first call in its life.
std::string get_local_bias_number();

/// The service's `sort_key`.
QM_EXPORT double get_service_priority(const ServiceRecord& service, Sorting sorting);

/// Best first, by the node's setting.
QM_EXPORT Services sort_services_by_priority(Services services);

}  // namespace qm
