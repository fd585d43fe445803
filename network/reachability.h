// Whether and how a host is reached: the kernel's route, the round-trip time and the hops.
// Nothing here fails or prints. A host that could be taken for an option counts as unreachable.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/export.h"
#include "runtime/text.h"

namespace qm {

/// The kernel's answer to `ip route get`, as it is; empty when it has no route.
std::string look_up_route(std::string_view address, std::string_view tos = {});

/// The outgoing device in such an answer; nothing when the answer is a refusal.
std::optional<std::string> parse_route_device(std::string_view answer);

/// Those of the hosts that are addresses of the node itself, with one process at most.
Strings filter_own_addresses(const Strings& hosts);

/// The first word of every route in the table. The family is "inet" or "inet6".
QM_EXPORT Strings list_route_destinations(std::string_view family, std::string_view table);

/// The device through which packets, with the TOS value if one is given, would leave. For a name,
/// that of its last address with a route.
QM_EXPORT std::optional<std::string> get_target_route_interface(std::string_view host,
                                                                std::string_view tos = {});

/// The addresses that have a route.
Strings filter_routable_addresses(const Strings& addresses);

/// The average of the summary of `ping`, in whole milliseconds.
std::optional<std::int64_t> parse_ping_average(std::string_view output);

/// The average round-trip time in milliseconds over `duration`, by default five seconds.
std::optional<std::int64_t> get_ping_time(std::string_view target,
                                          std::optional<Seconds> duration = {});

/// The hops that answered, from the output of `traceroute -n -q 1`.
Strings parse_traceroute(std::string_view output);

/// The hops towards the host, as far as they are found within 20 seconds.
QM_EXPORT Strings get_traceroute_hops(std::string_view host);

/// Those hops, joined by commas.
QM_EXPORT std::string get_traceroute(std::string_view host);

}  // namespace qm
