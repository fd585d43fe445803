#include "services/service_order.h"

#include <algorithm>
#include <cmath>

#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/digest.h"
#include "runtime/failure.h"
#include "runtime/log.h"
#include "runtime/random.h"

namespace qm {
namespace {

constexpr std::string_view SORTING_OPTION = "qm-core.settings.service_sorting";
constexpr std::string_view BIAS_OPTION = "qm-core.settings.local_bias_number";
constexpr std::int64_t BIAS_NUMBER_RANGE = 100000000;

bool is_whole(double number) { return number == std::trunc(number) && std::fabs(number) < 1e15; }

/// The value of `number_text`, so that what looks equal to the operator also sorts as equal.
double as_shown(double number) {
  return is_whole(number) ? number : parse_number(number_text(number)).value_or(number);
}

double base_of(const Standing& standing, Sorting sorting) {
  if (standing.priority) return *standing.priority + standing.offset;
  const auto base =
      sorting == Sorting::manual ? standing.rank : distance_with_offset(standing, sorting);
  return base.value_or(DEFAULT_SERVICE_RANK);
}

}  // namespace

std::string_view to_text(Sorting sorting) {
  if (sorting == Sorting::manual) return "manual";
  return sorting == Sorting::hop ? "hop" : "etx";
}

std::optional<Sorting> parse_sorting(std::string_view text) {
  for (const auto sorting : {Sorting::etx, Sorting::hop, Sorting::manual}) {
    if (to_text(sorting) == text) return sorting;
  }
  return std::nullopt;
}

Sorting get_service_sorting() {
  const auto stored = uci_get(SORTING_OPTION);
  if (const auto sorting = parse_sorting(stored)) return *sorting;
  const auto fallback = to_text(DEFAULT_SERVICE_SORTING);
  if (!stored.empty()) {
    msg_error(concat({"coercing unknown sorting method: ", stored, " -> ", fallback}));
  }
  // Before the first boot has finished there is no section to stage it in.
  if (uci_find("qm-core.settings")) succeeds([fallback] { uci_set(SORTING_OPTION, fallback); });
  return DEFAULT_SERVICE_SORTING;
}

bool set_service_sorting(std::string_view sorting) {
  if (sorting == to_text(get_service_sorting())) return true;
  if (!parse_sorting(sorting)) {
    msg_error(concat({"Ignoring unknown sorting method: ", sorting}));
    return false;
  }
  prepare_qm_uci_settings();
  uci_set(SORTING_OPTION, sorting);
  apply_changes({"qm-core"});
  return true;
}

bool is_reachable(const ServiceRecord& service) {
  return !service.get("distance").empty() || !service.get("priority").empty() ||
         service.get("source") == "manual";
}

bool is_enabled(const ServiceRecord& service) {
  return uci_is_false(service.get("disabled", "false"));
}

Services filter_usable_services(Services services) {
  return filter_services(filter_services(std::move(services), is_reachable), is_enabled);
}

std::string number_text(double number) {
  return is_whole(number) ? decimal(static_cast<std::int64_t>(number)) : format("%.6g", number);
}

Standing standing_of(const ServiceRecord& service) {
  const auto number = [&service](const char* name) { return parse_number(service.get(name)); };
  return {number("priority"), number("distance"), number("hop_count"), number("rank"),
          number("offset").value_or(0)};
}

std::optional<double> distance_with_offset(const Standing& standing, Sorting sorting) {
  const auto value = sorting == Sorting::hop ? standing.hop_count : standing.distance;
  if (sorting == Sorting::manual || !standing.distance || !value) return std::nullopt;
  return as_shown(*value + standing.offset);
}

std::optional<double> get_distance_with_offset(const ServiceRecord& service, Sorting sorting) {
  return distance_with_offset(standing_of(service), sorting);
}

double sort_key(const Standing& standing, Sorting sorting, int tie_break) {
  return as_shown(base_of(standing, sorting) * 1000 + tie_break);
}

int tie_break_digit(std::string_view service, std::string_view local_bias_number) {
  std::int32_t number = 1;
  for (const char c : md5_hex(concat({service, local_bias_number, "\n"}))) {
    if (c <= '9' && number < 1000000) number = number * 10 + (c - '0');
  }
  return number % LOCAL_BIAS_MODULO;
}

int get_local_bias_for_service(const ServiceRecord& service) {
  if (const auto known = service.get_integer("local_bias")) return static_cast<int>(*known);
  const int digit = tie_break_digit(service.name(), get_local_bias_number());
  service.set("local_bias", decimal(digit));
  return digit;
}

std::string get_local_bias_number() {
  auto number = uci_get(BIAS_OPTION);
  if (!number.empty()) return number;
  number = decimal(get_random(BIAS_NUMBER_RANGE));
  prepare_qm_uci_settings();
  uci_set(BIAS_OPTION, number);
  uci_commit("qm-core");
  return number;
}

double get_service_priority(const ServiceRecord& service, Sorting sorting) {
  const auto standing = standing_of(service);
  return sort_key(standing, sorting, get_local_bias_for_service(service));
}

Services sort_services_by_priority(Services services) {
  const auto sorting = get_service_sorting();
  using Place = std::pair<double, ServiceRecord*>;
  std::vector<Place> places;
  for (auto& service : services) {
    places.emplace_back(get_service_priority(service, sorting), &service);
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) {
    return a.first != b.first ? a.first < b.first : a.second->name() < b.second->name();
  });
  Services best_first;
  best_first.reserve(places.size());
  for (const auto& place : places) best_first.push_back(std::move(*place.second));
  return best_first;
}

}  // namespace qm
