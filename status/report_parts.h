// The core's report parts. Each writes its files into the current directory, and ends at its first
// failed step. Reports leave the node, so secrets and the clients' hardware addresses stay out.
#pragma once

namespace qm {

void report_dns();
void report_firewall();
void report_mesh_connectivity();
void report_network();
void report_olsrd();
void report_processes();
void report_public_routing();
void report_services();
void report_system();
void report_wireless();

}  // namespace qm
