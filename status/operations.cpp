#include "status/operations.h"

#include "status/console_summary.h"
#include "status/dump_line.h"
#include "status/error_filter.h"
#include "status/flash.h"
#include "status/report.h"
#include "status/report_parts.h"
#include "status/status_dump.h"
#include "status/zero_stream.h"

namespace qm {
namespace {

void register_diagnostics(Registry& registry) {
  registry.add_constant("DATABASE_VERSION", DATABASE_VERSION);
  registry.add("get_potential_error_messages", get_potential_error_messages);
  registry.add_tool("qm-update-status-dump", update_status_dump, "%");
  registry.add_tool("qm-status", print_console_summary, "%");
  registry.add_program("zero", send_zero_stream);
}

void register_flash(Registry& registry) {
  registry.add("has_flash_or_filesystem_error_indicators",
               has_flash_or_filesystem_error_indicators);
  registry.add("get_flash_backup", get_flash_backup, last_optional);
  registry.add("read_data_bytes", read_data_bytes);
}

void register_report(Registry& registry) {
  registry.add_constant("REPORTS_FILE", REPORTS_FILE);
  registry.add("generate_report", generate_report);
  registry.add_program("report-dns", report_dns);
  registry.add_program("report-firewall", report_firewall);
  registry.add_program("report-mesh-connectivity", report_mesh_connectivity);
  registry.add_program("report-network", report_network);
  registry.add_program("report-olsrd", report_olsrd);
  registry.add_program("report-processes", report_processes);
  registry.add_program("report-routing-public", report_public_routing);
  registry.add_program("report-services", report_services);
  registry.add_program("report-system", report_system);
  registry.add_program("report-wireless", report_wireless);
}

}  // namespace

void register_status(Registry& registry) {
  register_diagnostics(registry);
  register_flash(registry);
  register_report(registry);
}

}  // namespace qm
