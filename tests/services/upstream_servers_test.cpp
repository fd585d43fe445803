// The server lists of the DNS forwarder and the NTP client.
#include "site.h"
#include "tests/services/services_test.h"

namespace qm {
namespace {

class UpstreamTest : public ServicesTest {
 protected:
  UpstreamTest() {
    put("/etc/config/dhcp", "config dnsmasq\n");
    put("/etc/config/system",
        "config timeserver ntp\nlist server z.example\n"
        "list server 192.168.0.247\n");
    stand_in("reload_config");
    stand_in("killall", "echo 'no process killed' >&2; exit 1");
  }

  static void push(std::string_view type, std::string_view servers) {
    install_module();
    put_script("/usr/bin/pushed", concat({"[ $1 = ", type, " ] && printf '%s\\n' ", servers}));
  }

  /// The servers file after an update, with "@" for the mesh's domain.
  static Strings dns_servers() {
    output_of({"update_dns_servers"});
    return split_lines(
        replace_all(read_text("/var/run/dnsmasq.servers"), site::INTERN_DNS_DOMAIN, "@"));
  }

  static Strings ntp_servers() {
    output_of({"update_ntp_servers"});
    return uci_get_list("system.ntp.server");
  }
};

TEST_F(UpstreamTest, DnsPrefersPushedThenAnnouncedThenFallbackServers) {
  put_service("disabled", "service dns, host 10.0.0.1, disabled 1", "distance 1");
  put_service("unreachable", "service dns, host 10.0.0.2");
  put_service("forged", "service dns, host /bank.example/10.0.0.3", "distance 1");
  EXPECT_THAT(dns_servers(),
              ElementsAre("server=192.168.0.246", "server=192.168.0.247", "server=192.168.0.248",
                          concat({"server=", site::FALLBACK_PUBLIC_DNS_SERVER})));

  put_service("a", "service dns, host 10.0.0.9, port 53", "distance 9");
  put_service("b", "service dns, host 10.0.0.4, port 5353", "distance 1");
  put_service("c", "service dns, host 10.0.0.5, source manual");
  EXPECT_THAT(dns_servers(),
              ElementsAre("server=10.0.0.9", "server=/@/10.0.0.9", "server=10.0.0.4#5353",
                          "server=/@/10.0.0.4#5353", "server=10.0.0.5", "server=/@/10.0.0.5"));

  push("DNS", "10.1.0.2 /x/y 10.1.0.1");
  EXPECT_THAT(dns_servers(),
              ElementsAre("server=/@/10.0.0.9", "server=/@/10.0.0.4#5353", "server=/@/10.0.0.5",
                          "server=10.1.0.2", "server=10.1.0.1"));
}

TEST_F(UpstreamTest, NtpPrefersPushedThenAnnouncedThenPreviousAndFallbackServers) {
  EXPECT_THAT(ntp_servers(), ElementsAre("z.example", "192.168.0.247", "192.168.0.246",
                                         "192.168.0.248", site::FALLBACK_PUBLIC_NTP_SERVER));
  put_service("a", "service ntp, host 10.0.0.9, port 123", "distance 1");
  put_service("b", "service ntp, host 10.0.0.4, port 1123", "distance 1");
  EXPECT_THAT(ntp_servers(), ElementsAre("10.0.0.4:1123", "10.0.0.9"));
  push("NTP", "10.1.0.1");
  EXPECT_THAT(ntp_servers(), ElementsAre("10.1.0.1"));
  EXPECT_THAT(applied(), ElementsAre("system", "system", "system"));
}

TEST_F(UpstreamTest, TheHookDisturbsTheDaemonsOnlyForAChange) {
  install_hooks();
  EXPECT_EQ(call({"apply_changes", "qm-core"}).errors, "");
  EXPECT_THAT(calls(), ElementsAre("reload_config", "reload_config", "killall -HUP dnsmasq"));
  EXPECT_THAT(applied(), ElementsAre("qm-core", "system"));
  EXPECT_THAT(read_text("/etc/config/dhcp"), HasSubstr("'/var/run/dnsmasq.servers'"));
  EXPECT_THAT(log(), ElementsAre(EndsWith("updating DNS servers")));

  clear_records();
  output_of({"apply_changes", "qm-core"});
  EXPECT_THAT(applied(), ElementsAre("qm-core"));
  EXPECT_THAT(calls(), IsEmpty());
  EXPECT_THAT(log(), IsEmpty());
}

TEST_F(UpstreamTest, TheOperatorsChoicesHold) {
  put("/etc/config/dhcp", "config dnsmasq\noption serversfile /tmp/mine\n");
  put_settings("option use_olsrd_dns off\noption use_olsrd_ntp 0");
  EXPECT_THAT(ntp_servers(), ElementsAre("z.example", "192.168.0.247"));
  EXPECT_THAT(dns_servers(), IsEmpty());
  EXPECT_FALSE(file_exists("/tmp/mine"));

  put_settings("option use_olsrd_dns 1");
  EXPECT_THAT(dns_servers(), IsEmpty());
  EXPECT_EQ(read_lines("/tmp/mine").size(), 4U);
}

}  // namespace
}  // namespace qm
