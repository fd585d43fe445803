#include "runtime/system_state.h"
#include "tests/status/status_test.h"

namespace qm {
namespace {

constexpr std::string_view INTERFACE_KEYS =
    "originator qm_olsr_mainip if_name if_type_bridge if_type_bridgedif if_hwaddr ip_label ip_addr "
    "ip_broadcast qm_networks qm_zones qm_olsr dhcp_start dhcp_limit dhcp_leasetime dhcp_fwd "
    "ifstat_collisions ifstat_rx_compressed ifstat_rx_errors ifstat_rx_length_errors "
    "ifstat_rx_packets ifstat_tx_carrier_errors ifstat_tx_errors ifstat_tx_packets "
    "ifstat_multicast ifstat_rx_crc_errors ifstat_rx_fifo_errors ifstat_rx_missed_errors "
    "ifstat_tx_aborted_errors ifstat_tx_compressed ifstat_tx_fifo_errors ifstat_tx_window_errors "
    "ifstat_rx_bytes ifstat_rx_dropped ifstat_rx_frame_errors ifstat_rx_over_errors "
    "ifstat_tx_bytes ifstat_tx_dropped ifstat_tx_heartbeat_errors wlan_essid wlan_apmac wlan_type "
    "wlan_hwmode wlan_mode wlan_channel wlan_freq wlan_txpower wlan_signal wlan_noise wlan_bitrate "
    "wlan_crypt wlan_vaps db_ver db_update";

constexpr std::string_view NODE_KEYS =
    "originator qm_olsr_mainip qm_ipv6_mainip sys_ver sys_board sys_cpu sys_mem sys_uptime "
    "sys_load sys_free sys_watchdog sys_os_type sys_os_name sys_os_rel sys_os_ver sys_os_arc "
    "sys_os_insttime qm_core_ver qm_core_insttime qm_packages qm_id qm_olsrd_status qm_olsr_mainip "
    "qm_wifidog_status qm_wifidog_id qm_vpn_cn qm_vpn_status qm_vpn_gw qm_vpn_autosearch "
    "qm_vpn_sort qm_vpn_gws qm_vpn_blist qm_ugw_status qm_ugw_enabled qm_ugw_possible "
    "qm_ugw_tunnel qm_ugw_connected qm_ugw_presetips qm_ugw_presetnames qm_old_autoadapttxpwr "
    "qm_old_remoteconf db_time db_epoch db_ver db_update";

using Values = std::map<std::string, std::string>;

std::string value_in(std::string_view line, std::string_view key) {
  return std::string(before(after(line, concat({"\"", key, "\":\""})), "\""));
}

class StatusDump : public StatusTest {
 protected:
  static void put_interface(const std::string& name, const Values& entries) {
    for (const auto& [entry, text] : entries) {
      put(concat({"/sys/class/net/", name, "/", entry}), text + "\n");
    }
  }

  /// Runs the daily job.
  void dump() {
    const auto outcome = run({"/etc/cron.daily/qm-update-status-dump"});
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.output, "");
    lines = read_lines("/www/quelmar-qmdataservice-export.json");
    ASSERT_FALSE(lines.empty());
  }

  /// The whole line, byte for byte; the values that are not given must be empty.
  void expect_interface(const std::string& name, Values values) {
    values.insert({{"if_name", name}, {"if_type_bridgedif", "0"}, {"qm_olsr", "0"}});
    EXPECT_THAT(lines, Contains(line_of("ifaces", INTERFACE_KEYS, values)));
  }

  void expect_node(Values values) {
    values.insert({{"sys_ver", get_kernel_version()},
                   {"sys_uptime", "3600.42"},
                   {"sys_watchdog", "0"},
                   {"qm_olsrd_status", "0"},
                   {"db_time", value_in(lines.back(), "db_time")},
                   {"db_epoch", time()}});
    EXPECT_EQ(lines.back(),
              replace_all(line_of("nodes", NODE_KEYS, values), "\"sys_ver", " \"sys_ver"));
  }

  std::string time() const { return value_in(lines.back(), "db_update"); }

  Strings lines;

 private:
  std::string line_of(std::string_view table, std::string_view keys, Values values) const {
    values.insert({{"qm_olsr_mainip", "192.168.39.127"}, {"db_ver", "0.2"}, {"db_update", time()}});
    Strings members;
    for (const auto& key : split_words(keys)) {
      members.push_back(concat({"\"", key, "\":\"", values[key], "\""}));
    }
    return concat({"{\"", table, "\":{", join(members, ","), "}}"});
  }
};

TEST_F(StatusDump, IsWholeWithoutAnySourceAndLeavesAReaderItsFile) {
  put("/tmp/database.json", "previous\n");
  const auto reader = open_file("/tmp/database.json", 0);
  dump();
  EXPECT_EQ(lines.size(), 1);
  expect_node({});
  EXPECT_LT(std::abs(std::stoll(time()) - epoch_seconds().count()), 600);
  EXPECT_EQ(read_all(reader.get()), "previous\n");

  remove_file("/usr/share/quelmar/core.defaults");
  remove_file("/proc/uptime");
  dump();
  expect_node({{"qm_olsr_mainip", ""}, {"sys_uptime", ""}});
}

TEST_F(StatusDump, DescribesInterfacesThatAreUpAndBridgesWithPorts) {
  put_interface("lo", {{"operstate", "up"}});
  put_interface("br-empty", {{"operstate", "down"}});
  put_interface("br-lan", {{"operstate", "down"}, {"brif/eth0", ""}});
  put_interface("eth0", {{"operstate", "up"}, {"brport/bridge", ""}});
  put_interface("eth1", {{"operstate", "up"},
                         {"address", "02:00:00:00:00:0b"},
                         {"statistics/collisions", "3"},
                         {"statistics/tx_bytes", "5000000000"}});
  put_interface("tun0", {{"operstate", "unknown"}});
  put_interface("tun1", {{"operstate", "unknown"}});
  put_interface("tun2", {{"operstate", "unknown"}});
  stand_in("ip", R"(cat <<END
3: eth1@if9: <BROADCAST,UP,LOWER_UP> mtu 1500 state UP
    inet 192.168.1.2/16 brd 192.168.255.255 scope global eth1
    inet 10.0.0.1/8 scope global eth1:1
    inet6 fe80::1/64 scope link
4: tun0: <POINTOPOINT,UP> mtu 1500 state UNKNOWN
5: tun1: <POINTOPOINT> mtu 1500 state UNKNOWN
6: tun2: <POINTOPOINT,LOWER_UP> mtu 1500 state UNKNOWN
END)");
  put("/etc/config/network", R"(
config interface 'lan'
  option ifname 'eth0 eth7'
config interface 'mesh'
  option ifname 'eth1'
config interface 'loose'
  option ifname 'eth1'
config interface 'idle'
  option ifname 'eth1'
  option proto 'none'
config interface 'vpn'
  option ifname 'tun0')");
  put("/etc/config/firewall", R"(
config zone
  option name 'lan'
config zone
  option name 'qm_mesh'
  option network 'mesh')");
  put("/etc/config/dhcp", R"(
config dhcp 'loose'
  option start '100'
  option limit '50'
  option leasetime '12h'
config dhcp 'vpn'
  option start '7'
  option ignore '1')");
  put("/etc/dhcp-fwd.conf",
      "server ip 10.9.9.9\nif eth0 false\nif eth1 true\nserver ip 10.1.1.1\nserver ip 10.2.2.2\n");
  dump();

  EXPECT_EQ(lines.size(), 6);
  expect_interface("br-lan", {{"if_type_bridge", "eth0"}, {"qm_zones", "lan"}});
  expect_interface("eth0", {{"if_type_bridgedif", "1"}});
  expect_interface("tun0", {{"qm_networks", "vpn"}});
  expect_interface("tun2", {});
  expect_interface("eth1", {{"if_hwaddr", "02:00:00:00:00:0b"},
                            {"ip_label", "eth1 eth1:1"},
                            {"ip_addr", "192.168.1.2/16 10.0.0.1/8 fe80::1/64"},
                            {"ip_broadcast", "192.168.255.255 global"},
                            {"qm_networks", "mesh loose"},
                            {"qm_zones", "qm_mesh "},
                            {"dhcp_start", "100"},
                            {"dhcp_limit", "50"},
                            {"dhcp_leasetime", "12h"},
                            {"dhcp_fwd", "10.1.1.1 10.2.2.2"},
                            {"ifstat_collisions", "3"},
                            {"ifstat_tx_bytes", "5000000000"}});
}

TEST_F(StatusDump, DescribesRadios) {
  add_radios();
  put_interface("wlan0", {{"operstate", "up"}, {"wireless/link", ""}});
  put_interface("wlan1", {{"operstate", "up"}, {"wireless/link", ""}});
  // A mode of two words must not hide the channel behind it.
  put("/radios/wlan2",
      "wlan2     ESSID: \"m\"\n          Mode: Mesh Point  Channel: 36 (5.180 GHz)\n");
  put_interface("wlan2", {{"operstate", "up"}, {"wireless/link", ""}});
  dump();
  expect_interface("wlan0", {{"wlan_essid", "Roof"},
                             {"wlan_apmac", "02:00:00:00:00:01"},
                             {"wlan_type", "nl80211"},
                             {"wlan_hwmode", "802.11bgn"},
                             {"wlan_mode", "Master"},
                             {"wlan_channel", "11"},
                             {"wlan_freq", "2.462"},
                             {"wlan_txpower", "20"},
                             {"wlan_signal", "-50"},
                             {"wlan_noise", "-95"},
                             {"wlan_bitrate", "72.2"},
                             {"wlan_crypt", "          WPA2 PSK (CCMP)"},
                             {"wlan_vaps", "yes"}});
  expect_interface("wlan1", {{"wlan_essid", "unknown"},
                             {"wlan_mode", "Client"},
                             {"wlan_channel", "0"},
                             {"wlan_freq", "0"},
                             {"wlan_signal", "unknown"}});
  expect_interface(
      "wlan2",
      {{"wlan_essid", "m"}, {"wlan_mode", "Mesh"}, {"wlan_channel", "36"}, {"wlan_freq", "5.180"}});
}

TEST_F(StatusDump, DescribesTheSystemAndEscapesOddValues) {
  put("/proc/cpuinfo",
      "system type\t\t: SoC ver:1 eco:3\nmachine\t\t\t: A : B\nprocessor\t\t: 0\n"
      "cpu model\t\t: MIPS V2\nprocessor\t\t: 1\ncpu model\t\t: MIPS V2\n");
  put("/proc/meminfo", "MemTotal:   250000 kB\nMemFree:     90000 kB\n");
  put("/proc/loadavg", "0.10 0.20 0.30 1/50 999\n");
  put("/proc/7/comm", "watchdog\n");
  put("/proc/8/cmdline", "/usr/sbin/olsrd");
  put("/etc/openwrt_release", "DISTRIB_ID='Base'\nDISTRIB_RELEASE='19.07'\n");
  stand_in("opkg",
           R"(printf 'Package: %s\nVersion: %s\nArchitecture: mips\nInstalled-Time: %s\n\n' \
    qm-openvpn 1 11 base-files 2 22 qm-core 3 33 olsrd-mod-qm-x 4 44 qm-certificates 5 55)");
  Values values{{"sys_board", "SoC ver:1 eco:3 A : B"},
                {"sys_cpu", "MIPS V2 MIPS V2"},
                {"sys_mem", "250000"},
                {"sys_load", "0.10 0.20 0.30"},
                {"sys_free", "90000"},
                {"sys_watchdog", "1"},
                {"sys_os_type", "Base"},
                {"sys_os_name", "Base"},
                {"sys_os_rel", "19.07"},
                {"sys_os_ver", "2"},
                {"sys_os_arc", "mips"},
                {"sys_os_insttime", "22"},
                {"qm_core_ver", "3"},
                {"qm_core_insttime", "33"},
                {"qm_packages", "qm-openvpn qm-certificates"},
                {"qm_olsrd_status", "1"}};
  dump();
  expect_node(values);

  // A reader of the line refuses the whole of it for a byte that is not UTF-8.
  put("/proc/diag/model", "19\" rack\\\tsecond\nline/\xc3\xa4 \xc0\x9b\xe4\n");
  values["sys_board"] =
      "19\\\" rack\\\\\\u0009second line/\xc3\xa4 \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd";
  dump();
  expect_node(values);
}

TEST_F(StatusDump, WaitsForAnInstallationToTellThePackages) {
  stand_in("opkg", concat({busy_package_manager(3),
                           R"(printf 'Package: %s\nVersion: %s\n\n' base-files 2 qm-core 3)"}));
  dump();
  expect_node({{"sys_os_ver", "2"}, {"qm_core_ver", "3"}});
  EXPECT_THAT(sleeps(), ElementsAre("2", "2", "2"));

  // An installation that outlasts the patience leaves them empty, and the log tells why.
  stand_in("opkg", busy_package_manager(1000));
  dump();
  expect_node({});
  EXPECT_THAT(log(),
              Contains(HasSubstr("[ERROR] The package manager stayed busy for 600 seconds")));
}

TEST_F(StatusDump, AsksTheOptionalModulesAndOutlivesOneThatFails) {
  add_modules();
  stand_in("nslookup", R"(printf 'Server: s\nAddress 1: 127.0.0.1\n\nName: %s\n' "$1"
    case $1 in a.*) echo "Address 1: 10.7.0.1" ;; *) printf 'Address 1: 10.8.0.%s\n' 1 2 ;; esac)");
  dump();
  expect_node({{"qm_olsr_mainip", "192.168.2.14"},
               {"qm_ipv6_mainip", "fd00::1"},
               {"qm_id", "2.14"},
               {"qm_wifidog_status", "1"},
               {"qm_wifidog_id", "2.14"},
               {"qm_vpn_status", "1"},
               {"qm_vpn_gw", "10.0.0.1 10.0.0.2"},
               {"qm_vpn_autosearch", "0"},
               {"qm_vpn_sort", "manual"},
               {"qm_vpn_gws", "10.0.0.1:true:7 10.0.0.2:: 10.0.0.3:false:"},
               {"qm_vpn_blist", "10.0.0.3"},
               {"qm_ugw_status", "0"},
               {"qm_ugw_enabled", "1"},
               {"qm_ugw_possible", "1"},
               {"qm_ugw_tunnel", "1"},
               {"qm_ugw_presetips", "10.8.0.1 10.7.0.1"},
               {"qm_ugw_presetnames", "b.example a.example"}});
}

}  // namespace
}  // namespace qm
