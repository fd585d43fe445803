/*
 * Covers the jobs that repair wireless trouble and the scan for mesh cells. The first tests call
 * the decision rules and the parser directly. The others run the real jobs and commands in a
 * fixture where iwinfo answers from small shell files, so that a test changes the state of the
 * radio by rewriting a file. Whether a job acted is read from the recorded calls, the log, the
 * banner and the stored configuration.
 */
#include "network/wireless_repairs.h"
#include "network/wireless_scan.h"
#include "runtime/banner.h"
#include "site.h"
#include "tests/support/node_test.h"

namespace qm {
namespace {

using std::chrono::hours;

// The first argument is how long no sign of life has been seen, the second the time since the last
// reset, or nothing if there was none. The longer the silence, the longer the pause between
// resets.
TEST(StalledAccessPoint, ResetsGrowRarerAndStop) {
  const std::pair<Minutes, int> minimum_periods[] = {
      {Minutes(59), 15}, {hours(1), 30},    {hours(3), 60},
      {hours(6), 180},   {hours(24), 1440}, {hours(168) - Minutes(1), 1440}};
  // Each period is tried at its exact length and one minute below it. The last two rows show that
  // the daily rhythm holds until a minute before the seventh day ends.
  for (const auto& [unseen, period] : minimum_periods) {
    EXPECT_TRUE(is_reset_allowed(unseen, std::nullopt));
    EXPECT_TRUE(is_reset_allowed(unseen, Minutes(period)));
    EXPECT_FALSE(is_reset_allowed(unseen, Minutes(period - 1)));
  }
  // From seven days on not even a first reset is allowed.
  EXPECT_FALSE(is_reset_allowed(hours(168), std::nullopt));
}

TEST(Scan, ListsTheOpenCellsOfTheMeshWeakestFirst) {
  // The caller supplies the quotes, because iwinfo prints a hidden name as a bare unknown.
  const auto cell = [](std::string_view name, const char* signal, const char* encryption = "none") {
    return concat({"Cell 01 - Address: 02:00:00:00:00:01\n  ESSID: ", name,
                   "\n  Mode: Master  Channel: 6\n  Signal: ", signal, " dBm  Quality: 40/70",
                   "\n  Encryption: ", encryption, "\n\n"});
  };
  const auto short_name = concat({"the ", site::SHORT_NAME});
  // The rejected cells are encrypted, nameless, merely similar in name, the name used for joining,
  // or carry control characters. ESC and the C1 character written as c2 9b would let a foreign
  // network name send commands to the terminal; a lone 9b is not valid UTF-8.
  const auto output = cell("\"a.quelmar.net\"", "-9") +
                      cell("\"b.quelmar.net\"", "-50", "WPA2 PSK") + cell("unknown", "-51") +
                      cell("\"quelmarine\"", "-52") +
                      cell(concat({"\"", site::JOIN_SSID, "\""}), "-53") +
                      cell("\"quelmar Signal: 0\"", "-70") + cell('"' + short_name + '"', "-100") +
                      cell("\"quelmar K\xc3\xa4se\"", "-60") + cell("\"quelmar \x1b[2J\"", "-61") +
                      cell("\"quelmar \xc2\x9b[2J\"", "-62") + cell("\"quelmar \x9b[2J\"", "-63");
  // Signals are ordered as numbers: as text, -60 would come before -70. The cell whose name
  // contains "Signal: 0" keeps its real -70.
  EXPECT_THAT(list_mesh_cells(parse_cells(output)),
              ElementsAre("-100\t6\t40\t" + short_name, "-70\t6\t40\tquelmar Signal: 0",
                          "-60\t6\t40\tquelmar K\xc3\xa4se", "-9\t6\t40\ta.quelmar.net"));
}

class Wireless : public NodeTest {
 protected:
  Wireless() {
    for (const char* program : {"wifi", "killall", "reload_config"}) stand_in(program);
    stand_in("iwinfo", R"(. "$IPKG_INSTROOT/iwinfo/$2")");
    // Stall repairs apply only to interfaces that olsrd uses.
    put("/var/etc/olsrd.conf", "Interface \"wlan0\"\n");
    configure_channel("auto");
    run_on("Master", "100");
  }

  static void configure_channel(std::string_view channel, std::string_view band = "11a") {
    put("/etc/config/wireless",
        concat({"config wifi-device radio0\noption hwmode ", band, "\noption channel '", channel,
                "'\nconfig wifi-iface\noption device radio0\noption mode ap\n"}));
  }

  static void run_on(std::string_view mode, std::string_view channel) {
    put("/iwinfo/info",
        concat({"echo 'wlan0 ESSID: \"x\"\n  Mode: ", mode, "  Channel: ", channel, "'"}));
  }

  static void set_counters(int received, int sent) {
    put("/iwinfo/assoclist", format("echo '02:00:00:00:00:01  -60 dBm\n\tRX: 6.0 MBit/s %d "
                                    "Pkts.\n\tTX: 6.0 MBit/s %d Pkts.'",
                                    received, sent));
  }

  /// Runs the job, and tells whether it restarted the radios.
  static bool restarts(std::string_view job) {
    // Without this, a restart by an earlier run would count for this one.
    clear_records();
    EXPECT_TRUE(run({std::string(job)}).ok());
    return has_item(calls(), "wifi");
  }

  static bool resets_stall() { return restarts("/etc/cron.5mins/qm_workaround_wifi_master_hangs"); }
  static bool goes_outdoors() {
    return restarts("/etc/cron.daily/qm_workaround_outdoor_channel_switch");
  }
};

TEST_F(Wireless, CountersThatStandStillInOneDirectionAreAStall) {
  // The first run has nothing to compare with and only stores the counters. In the second both
  // directions grow; in the third only the received packets do, from 2 to 3, while the sent ones
  // stay at 2.
  set_counters(1, 1);
  EXPECT_FALSE(resets_stall());
  set_counters(2, 2);
  EXPECT_FALSE(resets_stall());
  set_counters(3, 2);
  EXPECT_TRUE(resets_stall());
  EXPECT_THAT(calls(), Contains("killall -q hostapd"));
  EXPECT_THAT(read_text(BANNER_FILE), HasSubstr("wifi master hangs"));

  // The counters still stand still, but the pause of 15 minutes has one minute left.
  set_uptime(Minutes(74));
  EXPECT_FALSE(resets_stall());
  set_uptime(Minutes(75));
  EXPECT_TRUE(resets_stall());

  // Stations that cannot even associate any more.
  put("/iwinfo/assoclist", "echo No station connected");
  // The first run without stations still differs from the stored counters; only the second finds
  // nothing changed.
  set_uptime(Minutes(95));
  EXPECT_FALSE(resets_stall());
  EXPECT_TRUE(resets_stall());
  // More than 168 hours without a sign of life end the attempts.
  set_uptime(hours(200));
  EXPECT_FALSE(resets_stall());
}

TEST_F(Wireless, IdlenessThatProvesNothingIsNoStall) {
  put("/iwinfo/assoclist", "echo No station connected");
  // As long as no station has ever been seen, an empty list may just mean that nobody is near.
  EXPECT_FALSE(resets_stall() || resets_stall());
  set_counters(1, 1);
  EXPECT_FALSE(resets_stall());

  // A driver module, another interface whose name merely begins with wlan0, client mode and a
  // failing iwinfo each have to prevent the reset on their own.
  const std::pair<const char*, const char*> obstacles[] = {
      {"/proc/modules", "ath10k_pci 1 0"},
      {"/var/etc/olsrd.conf", "Interface \"wlan01\""},
      {"/iwinfo/info", "echo 'wlan0 ESSID: x\n Mode: Client'"},
      {"/iwinfo/info", "exit 1"}};
  for (const auto& [path, content] : obstacles) {
    const auto original = read_text(path);
    put(path, content);
    EXPECT_FALSE(resets_stall()) << content;
    put(path, original);
  }
  // With every obstacle removed the same counters do count as a stall, which proves that the
  // obstacles held the job back.
  EXPECT_TRUE(resets_stall());
}

TEST_F(Wireless, AWeatherRadarChannelBecomesAutomatic) {
  const char* job = "/etc/cron.5mins/qm_workaround_wifi_tdwr_channel_fix";
  // These lie just outside the range, name no plain number, or belong to the other band. The empty
  // channel comes from "11a" having no second word.
  for (const char* radio : {"11a 112", "11a 132", "11a auto", "11a", "11a 120x", "11g 120"}) {
    configure_channel(nth_word(radio, 2), nth_word(radio, 1));
    EXPECT_FALSE(restarts(job)) << radio;
  }
  // Both ends of the range are affected.
  for (const char* channel : {"116", "128"}) {
    configure_channel(channel);
    EXPECT_TRUE(restarts(job));
    EXPECT_THAT(read_text("/etc/config/wireless"), HasSubstr("channel 'auto'"));
    const auto message =
        format("wifi channel fixed for wireless.radio0 (was: '%s', now: 'auto')", channel);
    EXPECT_THAT(log(), ElementsAre("root: " + message));
    EXPECT_THAT(read_text(BANNER_FILE), HasSubstr(message));
    // The job restarts the radios itself, so no apply is recorded.
    EXPECT_THAT(applied(), IsEmpty());
  }
}

TEST_F(Wireless, OnlyANumberAboveTheIndoorChannelsIsRadarDetectionNow) {
  // 48 is the last channel without radar detection; a text that is not a number counts as none.
  for (const auto& [channel, answer] :
       {std::pair{"100", true}, {"49", true}, {"48", false}, {"auto", false}, {"unknown", false}}) {
    run_on("Master", channel);
    EXPECT_EQ(answer_of({"is_current_wifi_interface_channel_with_dfs", "wlan0"}), answer)
        << channel;
  }
}

TEST_F(Wireless, OnlyAnAccessPointThatWasDrivenIndoorsIsSentBack) {
  // The fixture starts on channel 100, already outdoors. Each step below changes one condition
  // until an access point with automatic channel sits on 40.
  EXPECT_FALSE(goes_outdoors());
  run_on("Client", "40");
  EXPECT_FALSE(goes_outdoors());
  run_on("Master", "40");
  configure_channel("48");
  EXPECT_FALSE(goes_outdoors());
  configure_channel("auto");
  EXPECT_TRUE(goes_outdoors());
  // A switch that has just been tried is not repeated at once; 901 seconds later it is.
  EXPECT_FALSE(goes_outdoors());
  shift_clock(Seconds(901));
  EXPECT_TRUE(goes_outdoors());
}

TEST_F(Wireless, AScanIndoorsRestoresTheChannelWhateverHappens) {
  struct Case {
    const char* channel;
    const char* second_scan;
    int status;
    const char* output;
  };
  // A signal must still end the command with 128 plus its number, 143 for SIGTERM, but only after
  // the channel is restored. An empty channel has to come back empty, not as a default.
  for (const auto& [channel, second_scan, status, output] :
       {Case{"100", "echo cells", 0, "cells\n"}, Case{"", "exit 1", 0, ""},
        Case{"auto", "kill -TERM $PPID", 128 + SIGTERM, ""},
        Case{"auto", "kill -HUP $PPID", 128 + SIGHUP, ""},
        Case{"auto", "kill -PIPE $PPID", 128 + SIGPIPE, ""}}) {
    configure_channel(channel);
    clear_records();
    // The scan fails until channel 48 is configured, so the first attempt on channel 100 forces
    // the switch, and second_scan decides what happens during the second.
    put("/iwinfo/scan",
        concat({"grep -q \"channel '48'\" \"$IPKG_INSTROOT/etc/config/wireless\" || "
                "exit 1\n",
                second_scan}));
    const auto outcome = call({"run_iwinfo_scan", "radio0"});
    EXPECT_EQ(outcome.status, status) << second_scan;
    EXPECT_EQ(outcome.output, output);
    EXPECT_EQ(uci_get("wireless.radio0.channel"), channel) << second_scan;
    EXPECT_FALSE(uci_has_changes("wireless"));
    EXPECT_EQ(calls().back(), "reload_config");
    EXPECT_THAT(sleeps(), ElementsAre("5"));
  }
}

TEST_F(Wireless, AnInterruptedRestoringOfTheChannelIsRepeated) {
  put("/iwinfo/scan", "exit 1");
  // While channel 48 is set, the reload succeeds quietly. The first reload after that kills itself
  // before reaching the last line, so the file "restored" exists only if the command tries again.
  stand_in("reload_config", R"(cd "$IPKG_INSTROOT"
    if grep -q "channel '48'" etc/config/wireless; then exit; fi
    [ -e interrupted ] || { : >interrupted; kill -HUP $$; }
    : >restored)");
  output_of({"run_iwinfo_scan", "radio0"});
  EXPECT_TRUE(file_exists("/restored"));
}

TEST_F(Wireless, AFailedScanOnAnIndoorChannelSwitchesNothing) {
  put("/iwinfo/scan", "exit 1");
  run_on("Master", "48");
  EXPECT_EQ(output_of({"run_iwinfo_scan", "radio0"}), "");
  // Already on 48, a switch could not help and would only interrupt the network.
  EXPECT_THAT(calls(), Not(Contains("reload_config")));
  clear_records();
  EXPECT_EQ(output_of({"run_iwinfo_scan", "radio9"}), "");
  // An unknown radio is refused before iwinfo is started.
  EXPECT_THAT(calls(), IsEmpty());
}

TEST_F(Wireless, TheToolExplainsItself) {
  const auto help = run({"/usr/sbin/qm-wifi"});
  EXPECT_TRUE(help.ok());
  EXPECT_THAT(help.output, EndsWith("    qm-wifi help\n\n"));
  const auto mistake = run({"/usr/sbin/qm-wifi", "scan"});
  EXPECT_EQ(mistake.status, 1);
  // A mistaken call prints the same help, but on the error stream and with a failing status.
  EXPECT_EQ(mistake.errors, help.output);
}

}  // namespace
}  // namespace qm
