#include "gateway/tunnel_report.h"

#include "gateway/settings.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/report_steps.h"
#include "site.h"

namespace qm {
namespace {

// A target that cannot be reached is a finding of the report, not a failure.

void print_routes() {
  for (const auto& target :
       split_words(concat({site::TUNNEL_ROUTE_PROBES, " ", site::DEFAULT_ROUTE_PROBE}))) {
    Command({"ip", "route", "get", target}).merge_errors().run();
  }
}

void print_pings() {
  print_ping_verdicts("ping", concat({site::PUBLIC_RESOLVERS, " ", site::WEB_HOST}));
  const auto resolver = nth_word(site::PUBLIC_RESOLVERS, 1);
  // First for losses, then for the size of packet that gets through.
  Command({"ping", "-W", "2", "-c", "15", resolver}).merge_errors().run();
  for (const char* payload_bytes : {"1300", "1400", "1500"}) {
    Command({"ping", "-W", "2", "-c", "1", "-s", payload_bytes, resolver}).merge_errors().run();
  }
}

}  // namespace

void write_tunnel_report() {
  run_side_by_side({"vpn_tunnel_routen.log", print_routes}, {"vpn_tunnel_ping.log", print_pings},
                   [] { write_file("uci_qm-openvpn", list_uci_without_secrets(GATEWAY_MODULE)); });
}

}  // namespace qm
