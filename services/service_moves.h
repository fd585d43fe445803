// The operator's changes to the order of the services.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "runtime/export.h"
#include "services/service_record.h"

namespace qm {

enum class Move { up, down, top };

/// Changes the service's offset or, with manual sorting, its rank among the services of the type.
/// Without a type it moves among all services. One that is not listed stays so. Moves wait for
/// each other, so that the ranks stay without gaps and repeats.
QM_EXPORT void move_service(const ServiceRecord& service, Move move, std::string_view type = {});

/// The rank that moves the item at `place` of a list with these ranks; nothing when it cannot move.
/// A place behind the last one stands for a service that is not in the list.
std::optional<double> rank_after(Move move, const std::vector<double>& ranks, std::size_t place);

/// The whole change of offset that takes a service from its distance to just below the best one.
double offset_step_to_top(double own_distance, double top_distance);

/// Numbers all services from 1 in their present order, after any move that is under way.
void distribute_service_ranks();

}  // namespace qm
