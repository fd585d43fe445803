// A node with radios and optional modules, for the status dump and the console summary.
#pragma once

#include <filesystem>

#include "runtime/optional_modules.h"
#include "tests/support/node_test.h"

namespace qm {

class StatusTest : public NodeTest {
 protected:
  /// wlan0 is an access point with two stations, wlan1 a client that has found none.
  static void add_radios() {
    put("/radios/wlan0", R"(wlan0     ESSID: "Roof Mode: 7"
          Access Point: 02:00:00:00:00:01
          Mode: Master  Channel: 11 (2.462 GHz)
          Tx-Power: 20 dBm  Link Quality: 60/70
          Signal: -50 dBm  Noise: -95 dBm
          Bit Rate: 72.2 MBit/s
          Encryption: WPA2 PSK (CCMP)
          Type: nl80211  HW Mode(s): 802.11bgn
          Hardware: 0000:0000 [Generic]
          Supports VAPs: yes  PHY name: phy0

)");
    put("/radios/wlan1", R"(wlan1     ESSID: unknown
          Mode: Client  Channel: unknown (unknown)
          Signal: unknown  Noise: -95 dBm
          Hardware: unknown
)");
    // The shell takes the first pattern that fits, so "*info" has to stand before "wlan0*":
    // otherwise "wlan0 info" would print stations. The printf repeats its format for each address
    // left over, which makes two stations out of one line of format.
    stand_in("iwinfo", R"(case "$*" in
      "") cat "$IPKG_INSTROOT"/radios/* ;;
      *info) cat "$IPKG_INSTROOT/radios/$1" ;;
      wlan0*) printf '%s  -50 dBm\n\tRX: 1 Pkts.\n\n' 02:00:00:00:00:02 AA:00:00:00:00:03 ;;
      *) echo "No station connected" ;;
    esac)");
  }

  /// The modules of made_up_modules.cpp, switched on, with the services that they speak of.
  static void add_modules() {
    std::filesystem::copy(QM_MADE_UP_MODULES, host_path("/usr/lib/quelmar/made-up.so"));
    std::string settings =
        "config settings 'settings'\n option qm_id '2.14'\n option service_sorting 'manual'\n"
        "config modules 'modules'\n";
    for (const char* name : {"qm-olsr2", "qm-openvpn", "qm-usergw"}) {
      // Appends, because put() would drop the entry of qm-core that the constructor wrote.
      append_to_file(PACKAGE_STATUS_FILE, concat({"Package: ", name, "\nStatus: installed\n\n"}));
      // These lines belong to the section opened last, so "modules" must stay at the end of the
      // initial text.
      settings += concat({" list enabled '", name, "'\n"});
    }
    put("/etc/config/qm-core", settings);
    put_service("gw_a", "service gw\nhost 10.0.0.1\nport 1600\n",
                "status true\ndetails public_host:gw.example\n");
    put_service("gw_b", "service gw\nhost 10.0.0.2\nport 1601\ndisabled false\n");
    put_service("gw_c", "service gw\nhost 10.0.0.3\ndisabled true\n", "status false\n");
    put_service("mesh_a", "service mesh\nhost a.example\nport 1602\nrank 2\n", "status true\n");
    put_service("mesh_b", "service mesh\nhost b.example\nrank 1\n");
    put_service("mesh_c", "service mesh\nhost c.example\ndisabled true\n");
  }

 private:
  // Writes both files even without a `rest`; mesh_b, for one, gets an empty volatile file.
  static void put_service(const std::string& name, const char* persistent, const char* rest = "") {
    put("/etc/qm-services.d/" + name, persistent);
    put("/tmp/qm-services-volatile.d/" + name, rest);
  }
};

}  // namespace qm
