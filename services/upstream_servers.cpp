/*
 * Gathers DNS and NTP servers from two sources, the services announced in the mesh and the lists
 * that an operation returns for the tunnel, and hands them to dnsmasq and the NTP client. The two
 * update functions read the configuration and apply the result, while the plan functions compute
 * only from their arguments and the built-in fallbacks. DNS goes into a file that dnsmasq rereads
 * on a signal. NTP goes into a configuration list, followed by a change of `system`.
 */
#include "services/upstream_servers.h"

#include "network/address.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/files.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "runtime/process.h"
#include "services/service_description.h"
#include "services/service_order.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::string_view SERVERS_FILE_OPTION = "dhcp.@dnsmasq[0].serversfile";
constexpr std::string_view NTP_SERVER_LIST = "system.ntp.server";

Strings gateway_servers_and(const char* public_server) {
  return {"192.168.0.246", "192.168.0.247", "192.168.0.248", public_server};
}

/// "<host>", or "<host><separator><port>" for an unusual port. Records outlive the firmware that
/// took them in, so their text is checked once more before a daemon gets to read it.
Strings announced_servers(std::string_view type, std::string_view usual_port,
                          std::string_view separator) {
  Strings servers;
  for (const auto& service : filter_usable_services(get_services(type))) {
    const auto host = service.host();
    const auto port = service.get("port", usual_port);
    if (!is_host(host) || !is_port(port)) continue;
    // The usual port is left out: with "53" and "#", a service on port 53 yields the bare host,
    // and one on port 5353 yields the host with `#5353` behind it.
    servers.push_back(port == usual_port ? host : concat({host, separator, port}));
  }
  return servers;
}

Strings pushed_servers(const char* type) {
  Strings servers;
  const auto answer = call_if_available("get_mig_tunnel_servers", {type});
  // An operation that is not available counts as an empty answer, so the planners go on with the
  // announced servers or the fallbacks.
  for (const auto& server : split_lines(answer ? answer->output : "")) {
    if (is_host(server)) servers.push_back(server);
  }
  return servers;
}

/// Makes dnsmasq use a servers file, unless it has one, and returns its path.
std::string prepare_servers_file() {
  auto path = uci_get(SERVERS_FILE_OPTION);
  // A path that is set already is kept, so the commit and the reload are needed only while the
  // option is empty.
  if (!path.empty()) return path;
  uci_set(SERVERS_FILE_OPTION, DNSMASQ_SERVERS_FILE_DEFAULT);
  uci_commit("dhcp");
  reload_config();
  return std::string(DNSMASQ_SERVERS_FILE_DEFAULT);
}

}  // namespace

Strings fallback_dns_servers() { return gateway_servers_and(site::FALLBACK_PUBLIC_DNS_SERVER); }

Strings fallback_ntp_servers() { return gateway_servers_and(site::FALLBACK_PUBLIC_NTP_SERVER); }

Strings plan_dns_servers(const Strings& announced, const Strings& pushed) {
  Strings lines;
  for (const auto& server : announced) {
    // With pushed servers, an announced one answers only for the mesh's domain. Announced `a`
    // alone gives `server=a` and the domain line for `a`; with pushed `p` it gives the domain line
    // for `a`, then `server=p`.
    if (pushed.empty()) lines.push_back(concat({"server=", server}));
    lines.push_back(concat({"server=/", site::INTERN_DNS_DOMAIN, "/", server}));
  }
  // The fallbacks step in only when both lists are empty. With announced servers alone, this loop
  // runs over the empty `pushed` and adds nothing.
  for (const auto& server : announced.empty() && pushed.empty() ? fallback_dns_servers() : pushed) {
    lines.push_back(concat({"server=", server}));
  }
  return lines;
}

Strings plan_ntp_servers(const Strings& announced, const Strings& pushed, const Strings& previous) {
  const auto& wanted = pushed.empty() ? announced : pushed;
  // Sorting makes the same servers give the same list, in whatever order they were found.
  if (!wanted.empty()) return sorted_unique(wanted);
  auto servers = previous;
  for (const auto& server : fallback_ntp_servers()) {
    // Fallbacks that are in the list already are not added again, so repeated runs without any
    // server do not make it grow.
    if (!has_item(servers, server)) servers.push_back(server);
  }
  return servers;
}

void update_dns_servers() {
  if (uci_is_false(uci_get("qm-core.settings.use_olsrd_dns"))) return;
  const auto path = prepare_servers_file();
  const auto lines = plan_dns_servers(announced_servers("dns", "53", "#"), pushed_servers("DNS"));
  // An unchanged file ends the update here, before dnsmasq gets a signal.
  if (!update_file_if_changed(path, join_lines(lines))) return;
  msg_info("updating DNS servers");
  Command({"killall", "-HUP", "dnsmasq"}).discard_errors().read_only().run();
}

void update_ntp_servers() {
  if (uci_is_false(uci_get("qm-core.settings.use_olsrd_ntp"))) return;
  const auto pushed = pushed_servers("NTP");
  // The announced services are looked up only when nothing was pushed, as the plan would ignore
  // them otherwise. The DNS plan, in contrast, uses both lists together.
  const auto announced = pushed.empty() ? announced_servers("ntp", "123", ":") : Strings();
  uci_replace_list(NTP_SERVER_LIST,
                   plan_ntp_servers(announced, pushed, uci_get_list(NTP_SERVER_LIST)));
  apply_changes({"system"});
}

}  // namespace qm
