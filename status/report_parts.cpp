#include "status/report_parts.h"

#include "routing/routing_tables.h"
#include "routing/txtinfo.h"
#include "runtime/banner.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/package_manager.h"
#include "runtime/process.h"
#include "runtime/report_steps.h"
#include "services/service_intake.h"
#include "services/service_record.h"
#include "services/service_view.h"
#include "services/upstream_servers.h"
#include "site.h"

namespace qm {
namespace {

constexpr Seconds LOOKUP_TIME_LIMIT{5};

void copy_if_present(std::string_view path) {
  if (const auto content = read_file(path)) write_file(base_name(path), *content);
}

/// Every node has the file, so its absence is damage that the part must report.
void copy(std::string_view path) {
  const auto content = read_file(path);
  if (!content) fail_with_errno("read", path);
  write_file(base_name(path), *content);
}

void save_uci_listing(std::string_view package, std::string_view file) {
  write_file(file, list_uci_without_secrets(package));
}

/// Last of its part, since it may wait for an installation. When that takes too long, the file
/// tells why the listing is missing; when the package manager fails otherwise, the part fails as
/// at any other step.
void save_installed_packages() {
  constexpr std::string_view file = "opkg_installed.txt";
  std::string listing;
  int status = 0;
  try {
    status = run_package_manager({"list-installed"}, nullptr,
                                 [&listing](std::string_view lines) { listing += lines; });
  } catch (const Failure& failure) {
    write_file(file, concat({failure.what(), "\n"}));
    throw;
  }
  write_file(file, listing);
  check_exit_status("opkg", status);
}

void save_directory_listing(std::string_view directory, std::string_view file) {
  if (!is_directory(directory)) return write_file(file, "");
  save_output({"ls", "-l", host_path(concat({directory, "/"}))}, file);
}

std::string without_lines_containing(std::string_view part, std::string_view text) {
  std::string kept;
  while (!text.empty()) {
    const auto line = take_line(text);
    if (!contains(line, part)) kept.append(line).push_back('\n');
  }
  return kept;
}

std::string look_up(std::string_view name) {
  return Command({"nslookup", name})
      .capture_output()
      .merge_errors()
      .time_limit(LOOKUP_TIME_LIMIT)
      .run()
      .output;
}

/// A target without a route is a finding, and no reason to leave out the others.
void print_traces(std::string_view program, std::string_view targets) {
  for (const auto& target : split_words(targets)) {
    Command({program, "-n", "-w", "1", "-m", "16", target}).merge_errors().run();
  }
}

void ping_mesh() { print_ping_verdicts("ping", site::MESH_PROBES); }

void trace_mesh() { print_traces("traceroute", site::MESH_TRACE_TARGETS); }

void save_routes() {
  save_output({"ip", "rule"}, "ip_rules.txt");
  save_output({"ip", "route", "show"}, "ip_route_table_main.txt");
  save_output({"ip", "route", "show", "table", "olsrd"}, "ip_route_table_olsrd.txt");
  copy_if_present(RT_FILE);
}

void ping_internet() {
  print_ping_verdicts("ping", site::PUBLIC_IPV4_PROBES);
  print_ping_verdicts("ping6", site::PUBLIC_IPV6_PROBES);
}

void trace_internet() {
  print_traces("traceroute", site::PUBLIC_IPV4_PROBES);
  print_traces("traceroute6", site::PUBLIC_IPV6_PROBES);
}

}  // namespace

void report_dns() {
  Strings settings;
  for (const auto& line : split_lines(list_uci_without_secrets("dhcp"))) {
    if (starts_with(line, "dhcp.@dnsmasq")) settings.push_back(line);
  }
  write_file("dns.uci", join_lines(settings));
  copy_if_present("/etc/resolv.conf");
  copy_if_present("/tmp/resolv.conf.auto");
  copy_if_present("/var/etc/dnsmasq.conf");
  copy_if_present(DNSMASQ_SERVERS_FILE_DEFAULT);
  const Strings answers{look_up("localhost"), look_up(concat({"ns.", site::INTERN_DNS_DOMAIN})),
                        look_up(site::PUBLIC_NAME_SERVER), look_up(site::OUTSIDE_DOMAIN)};
  write_file("dns_tests.log", join(answers, "\n"));
}

void report_firewall() {
  for (const char* table : {"filter", "nat", "mangle"}) {
    save_output({"iptables", "-t", table, "-L", "-vn"}, concat({"iptables_", table, ".rules"}));
  }
  save_uci_listing("firewall", "uci_firewall");
}

void report_mesh_connectivity() {
  run_side_by_side({"ping.log", ping_mesh}, {"traceroute.log", trace_mesh}, save_routes);
}

void report_network() {
  write_file("network_addresses.txt", without_lines_containing("link/", query({"ip", "a"})));
  save_uci_listing("network", "uci_network");
}

void report_olsrd() {
  copy_if_present("/var/etc/olsrd.conf");
  write_file("olsrd_runtime.conf", request_olsrd_txtinfo("con"));
  write_file("olsrd_routes.log", request_olsrd_txtinfo("all"));
  copy_if_present(SERVICES_FILE);
}

void report_processes() {
  save_output({"ps"}, "processes.txt");
  save_output({"netstat", "-lpn"}, "sockets.txt");
}

void report_public_routing() {
  run_side_by_side({"ping_public.log", ping_internet}, {"traceroute_public.log", trace_internet});
}

void report_services() {
  write_file("services.log", print_services());
  save_directory_listing(PERSISTENT_SERVICE_STATUS_DIR, "qm-services.d.txt");
  save_directory_listing(VOLATILE_SERVICE_STATUS_DIR, "qm-services-volatile.d.txt");
}

void report_system() {
  save_uci_listing("system", "system.uci");
  // A configuration file of size zero hints at damage, and a first-boot step that is left failed.
  save_directory_listing("/etc/config", "config_files.txt");
  save_directory_listing("/etc/uci-defaults", "uci_defaults_files.txt");
  save_output({"dmesg"}, "dmesg");
  write_file("logread", without_lines_containing("DHCP", query({"logread"})));
  copy(BANNER_FILE);
  save_output({"uptime"}, "uptime.txt");
  save_installed_packages();
}

void report_wireless() {
  save_output({"iwinfo"}, "iwinfo.log");
  const auto scan = Command({"iwlist", "scan"}).capture_output().merge_errors().run();
  if (scan.status != NOT_FOUND_STATUS) write_file("iwlist_scan.log", scan.output);
  save_uci_listing("wireless", "uci_wireless");
}

}  // namespace qm
