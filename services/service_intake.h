// How services enter the registry and leave it: from the mesh's announcements, from the network's
// trusted list and from the operator.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/export.h"
#include "services/service_description.h"
#include "services/service_record.h"

namespace qm {

constexpr std::string_view SERVICES_FILE = "/var/run/services_olsr";
constexpr Minutes UPDATE_TRUSTED_SERVICES_PERIOD_MINUTES{360};

/// Creates or refreshes the record, with the time and the distance of the host's route. The source
/// is "olsr", "trusted" or "manual". Fails for a description that is not well formed, and for one
/// whose record holds another type, scheme, host, port, protocol or path, unless the record has its
/// source from announcements and the description comes from the trusted list or the operator:
/// then the record takes its fields, and drops the instance, test result and route of the old ones.
/// An announcement of a record that the list or the operator made refreshes only its details and
/// its distance: the record keeps its source and its time stamp.
QM_EXPORT ServiceRecord notify_service(std::string_view source,
                                       const ServiceDescription& description);

/// As `notify_service` for each, and the records of those taken in. Of several descriptions of one
/// service the last one counts. A description that its record refuses is logged and left out, and
/// so are all that name one record otherwise than each other while the record has no fields.
Services notify_services(std::string_view source, const ServiceDescriptions& descriptions);

/// The well-formed descriptions among the lines; the others are logged.
ServiceDescriptions parse_service_lines(std::string_view text,
                                        ServiceDescription (*parse)(std::string_view line));

/// The announcements of a type, or all of them, in the byte order of their lines.
ServiceDescriptions get_olsr_services(std::string_view type = {});

void update_olsr_services();

/// Deletes the services that no intake has seen for too long and that are no longer announced.
void remove_old_olsr_services();

bool is_trusted_service_list_outdated();

/// Empty when the list is not to be had.
std::string retrieve_service_list_url(std::string_view url);

/// Takes in the trusted lists, and deletes the mesh gateways that they have long stopped naming.
void update_trusted_services_list();

/// How many gateway announcements repeat the address of another.
std::size_t count_surplus_announcements(std::string_view announcements);

/// The 5-minute job `qm_update_services`.
void run_service_update_job();

/// The boot job `update_services`.
void run_service_boot_job();

/// The daily job `olsrd_nameservice_garbage_removal`.
void remove_announcement_garbage();

}  // namespace qm
