// A node with the platform's default configuration of the daemons, and a mesh zone.
#pragma once

#include "tests/support/node_test.h"

namespace qm {

class RoutingTest : public NodeTest {
 protected:
  RoutingTest() {
    install_from_platform("/etc/config/olsrd");
    install_from_platform("/etc/config/olsrd2");
    set_mesh_zone("list network qm_wifi_0\nlist network qm_eth_0\n");
    put("/etc/config/network", "");
    stand_in_for_ip("");
    stand_in("/etc/init.d/olsrd", "PID=/var/run/olsrd.pid");
    stand_in("/etc/init.d/olsrd2");
  }

  static void set_mesh_zone(std::string_view options) {
    put("/etc/config/firewall", concat({"config zone\noption name qm_mesh\n", options}));
  }

  /// An `ip` that finds no rule to delete, with further cases for its arguments.
  static void stand_in_for_ip(std::string_view cases) {
    stand_in("ip", concat({"case $* in\n*'rule del'*) exit 2 ;;\n", cases, "\nesac"}));
  }

  static void put_process(int pid, std::string_view program) {
    put(concat({"/proc/", decimal(pid), "/cmdline"}), concat({program, {"\0-f\0", 4}}));
  }

  static Strings calls_with(std::string_view part) {
    Strings found;
    for (const auto& line : calls()) {
      if (contains(line, part)) found.push_back(line);
    }
    return found;
  }
};

}  // namespace qm
