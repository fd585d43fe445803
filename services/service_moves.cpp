#include "services/service_moves.h"

#include <cmath>

#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/log.h"
#include "services/service_order.h"

namespace qm {
namespace {

/// A move reads the order and writes it back. Two at once would each renumber from what they had
/// read, and leave a rank twice and another not at all.
constexpr std::string_view MOVES_LOCK_DIR = "/var/run/qm-service-moves";

void renumber_services() {
  std::int64_t rank = 0;
  for (const auto& service : sort_services_by_priority(get_services())) {
    service.set("rank", decimal(++rank));
  }
}

void shift_offset(const ServiceRecord& service, double step) {
  service.set("offset", number_text(standing_of(service).offset + step));
}

void shift_offset_to_top(const ServiceRecord& service, Sorting sorting, std::string_view type) {
  const auto services = sort_services_by_priority(get_services(type));
  if (services.empty() || services.front().name() == service.name()) return;
  const auto own = get_distance_with_offset(service, sorting);
  if (!own) {
    return msg_info(concat({"Failed to move unreachable service ('", service.name(), "') to top"}));
  }
  const auto top = get_distance_with_offset(services.front(), sorting);
  shift_offset(service, offset_step_to_top(*own, top.value_or(0)));
}

void change_rank(const ServiceRecord& service, Move move, std::string_view type) {
  const auto services = sort_services_by_priority(get_services(type));
  std::vector<double> ranks;
  auto place = services.size();
  for (const auto& other : services) {
    if (other.name() == service.name()) place = ranks.size();
    ranks.push_back(standing_of(other).rank.value_or(DEFAULT_SERVICE_RANK));
  }
  const auto rank = rank_after(move, ranks, place);
  if (!rank) return;
  service.set("rank", number_text(*rank));
  renumber_services();
}

}  // namespace

void move_service(const ServiceRecord& service, Move move, std::string_view type) {
  const DirectoryLock one_at_a_time(MOVES_LOCK_DIR);
  // The mover before may have changed what this process has read.
  start_new_generation();
  const auto sorting = get_service_sorting();
  // A rank or an offset would make an empty record list as a service.
  if (!service.is_listed()) return;
  if (sorting == Sorting::manual) {
    change_rank(service, move, type);
  } else if (move == Move::top) {
    shift_offset_to_top(service, sorting, type);
  } else {
    shift_offset(service, move == Move::up ? -1 : 1);
  }
}

std::optional<double> rank_after(Move move, const std::vector<double>& ranks, std::size_t place) {
  if (move == Move::down && place + 1 < ranks.size()) return ranks[place + 1] + 0.5;
  if (move == Move::up && place > 0 && place < ranks.size()) return ranks[place - 1] - 0.5;
  if (move == Move::top && place > 0) return ranks.front() - 0.5;
  return std::nullopt;
}

double offset_step_to_top(double own_distance, double top_distance) {
  // In thousandths, so that a difference such as 1.3 - 2.3 comes out whole.
  return std::trunc(std::round((top_distance - own_distance) * 1000) / 1000) - 1;
}

void distribute_service_ranks() {
  const DirectoryLock one_at_a_time(MOVES_LOCK_DIR);
  start_new_generation();
  renumber_services();
}

}  // namespace qm
