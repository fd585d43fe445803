#include "gateway/tunnel_network.h"

#include "gateway/settings.h"
#include "network/zones.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/environment.h"
#include "runtime/library.h"
#include "runtime/log.h"
#include "site.h"

namespace qm {
namespace {

constexpr int PORTS_PER_NODE = 10;

/// Common names of the form <prefix><number><kind><domain> share the ports from `base` on.
struct PortBlock {
  std::string_view prefix;
  std::string_view kind;
  int base;
};
constexpr PortBlock PORT_BLOCKS[] = {
    {"", ".aps.", 10000},   {"1.", ".aps.", 10000}, {"", ".mobile.", 12550},
    {"2.", ".aps.", 15100}, {"2_", ".aps.", 15100}, {"2-", ".aps.", 15100},
    {"3.", ".aps.", 20200}, {"3_", ".aps.", 20200}, {"3-", ".aps.", 20200},
};

void create_network() {
  const auto section = concat({"network.", NETWORK_TUNNEL});
  if (uci_find(section)) return;
  uci_set(section, "interface");
  uci_set_options(section, {{"proto", "none"}, {"ifname", "tun-qm-user"}});
  apply_changes({"network"});
}

bool create_zone() {
  if (find_zone(ZONE_TUNNEL)) return false;
  const auto zone = uci_add_section("firewall", "zone", {{"name", std::string(ZONE_TUNNEL)}});
  uci_add_list(concat({zone, ".network"}), NETWORK_TUNNEL);
  uci_set_options(
      zone, {{"input", "REJECT"}, {"forward", "REJECT"}, {"output", "ACCEPT"}, {"masq", "1"}});
  return true;
}

bool accept_from_tunnel(const UciSetting& traffic, const std::string& name) {
  return create_uci_section_if_missing(
      "firewall", "rule",
      {{"src", std::string(ZONE_TUNNEL)}, traffic, {"target", "ACCEPT"}, {"name", name}});
}

}  // namespace

void configure_tunnel_network() {
  create_network();
  bool added = create_zone();
  added |= create_uci_section_if_missing(
      "firewall", "forwarding",
      {{"src", std::string(ZONE_LOCAL)}, {"dest", std::string(ZONE_TUNNEL)}});
  added |= accept_from_tunnel({"dest_port", "22"}, "qm-user-ssh");
  added |= accept_from_tunnel({"proto", "icmp"}, "qm-user-icmp");
  if (added) apply_changes({"firewall"});
}

std::optional<std::string> get_client_cn() {
  const auto answer =
      call_operation("get_ssl_certificate_cn", {concat({MIG_OPENVPN_DIR, "/qm_aps.crt"})});
  if (answer.output.empty()) return std::nullopt;
  return std::string(trim(answer.output));
}

std::string to_text(const PortRange& range) { return format("%d\t%d", range.first, range.last); }

std::optional<PortRange> port_range_of(std::string_view common_name, std::string_view domain) {
  for (const auto& block : PORT_BLOCKS) {
    if (!starts_with(common_name, block.prefix)) continue;
    const auto rest = common_name.substr(block.prefix.size());
    const auto digits = before(rest, block.kind);
    if (after(rest, block.kind) != domain || digits.size() > 3 || !consists_of(digits, DIGITS)) {
      continue;
    }
    const auto number = static_cast<int>(*parse_integer(digits));
    if (number < 1 || number > 255) break;
    const int first = block.base + (number - 1) * PORTS_PER_NODE;
    return PortRange{first, first + PORTS_PER_NODE - 1};
  }
  return std::nullopt;
}

std::optional<PortRange> get_mig_port_forward_range(std::string_view common_name) {
  const auto name = common_name.empty() ? get_client_cn().value_or("") : std::string(common_name);
  if (name.empty()) {
    msg_debug(
        "get_mig_port_forward_range: failed to get Common Name - maybe there is no certificate?");
    return std::nullopt;
  }
  const auto range = port_range_of(name, site::INTERN_DNS_DOMAIN);
  if (!range) {
    msg_info(concat({program_name(), ": invalidate certificate Common Name (", name, ")"}));
  }
  return range;
}

}  // namespace qm
