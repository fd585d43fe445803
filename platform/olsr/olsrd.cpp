// The stand-in for olsrd: olsrd CONFIGURATION [PID_FILE]
//
// The plugins txtinfo and nameservice are built in; their library files are empty. Any other
// plugin is really loaded.
#include <spawn.h>
#include <unistd.h>

#include <csignal>

#include "platform/olsr/kernel.h"
#include "platform/olsr/main_loop.h"
#include "platform/olsr/olsrd_conf.h"
#include "platform/olsr/plugin_host.h"
#include "platform/olsr/topology.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm::olsr {
namespace {

constexpr std::uint16_t TXTINFO_PORT = 2006;
constexpr std::string_view SERVICES_FILE = "/var/run/services_olsr";

struct Link {
  Ipv4Interface interface;
  std::string lq;
  std::string nlq;
  std::string cost;
};

struct Route {
  std::string gateway;
  std::string hops;
  std::string etx;
  std::string device;
};

/// Links by neighbour and routes by destination: of two lines for one of them the later holds.
struct Mesh {
  std::map<std::string, Ipv4Interface> interfaces;
  std::map<std::string, Link> links;
  std::map<std::string, Route> routes;
};

std::string decimals(double number) { return format("%.3f", number); }

double number_of(std::string_view text) { return parse_number(text).value_or(1); }

/// A link needs a device that olsrd runs on, and a route needs a link.
Mesh read_mesh(const Strings& devices) {
  Mesh mesh;
  for (const auto& device : devices) {
    if (const auto interface = find_ipv4_interface(device)) mesh.interfaces[device] = *interface;
  }
  for (const auto& words : read_topology("link", 2)) {
    const auto interface = mesh.interfaces.find(words[0]);
    if (interface == mesh.interfaces.end()) continue;
    const double lq = number_of(word_or(words, 2, "1"));
    const double nlq = number_of(word_or(words, 3, "1"));
    const auto cost = decimals(1 / (lq * nlq));
    mesh.links[words[1]] = {interface->second, decimals(lq), decimals(nlq), cost};
    mesh.routes[words[1] + "/32"] = {words[1], "1", cost, words[0]};
  }
  for (const auto& words : read_topology("route", 4)) {
    const auto link = mesh.links.find(words[1]);
    if (link == mesh.links.end()) continue;
    const auto destination = contains(words[0], "/") ? words[0] : words[0] + "/32";
    mesh.routes[destination] = {words[1], words[2], decimals(number_of(words[3])),
                                link->second.interface.device};
  }
  return mesh;
}

std::string row(const Strings& fields) { return join(fields, "\t") + "\n"; }

Answers describe(const Mesh& mesh) {
  Answers tables{
      {"int", "Table: Interfaces\nName\tState\tMTU\tWLAN\tSrc-Adress\tMask\tDst-Adress\n"},
      {"lin", "Table: Links\nLocal IP\tRemote IP\tHyst.\tLQ\tNLQ\tCost\n"},
      {"nei", "Table: Neighbors\nIP address\tSYM\tMPR\tMPRS\tWill.\t2-hop count\n"},
      {"rou", "Table: Routes\nDestination\tGateway IP\tMetric\tETX\tInterface\n"},
      {"top", "Table: Topology\nDest. IP\tLast hop IP\tLQ\tNLQ\tCost\n"}};
  for (const auto& [device, own] : mesh.interfaces) {
    const auto* is_wireless = starts_with(device, "wlan") ? "Yes" : "No";
    tables["int"] +=
        row({device, "UP", "1472", is_wireless, own.address, own.netmask, own.broadcast});
  }
  for (const auto& [neighbour, link] : mesh.links) {
    const auto& local = link.interface.address;
    tables["lin"] += row({local, neighbour, "0.000", link.lq, link.nlq, link.cost});
    tables["nei"] += row({neighbour, "YES", "NO", "NO", "3", "0"});
    tables["top"] += row({neighbour, local, link.lq, link.nlq, link.cost});
  }
  for (const auto& [destination, route] : mesh.routes) {
    tables["rou"] += row({destination, route.gateway, route.hops, route.etx, route.device, ""});
  }
  std::string all;
  for (auto& table : tables) all += table.second += "\n";
  tables["all"] = all;
  return tables;
}

std::string list_announcements(const Plugin& nameservice) {
  std::string text = "### This file is overwritten by olsrd\n### Do not edit\n\n";
  for (const auto& service : nameservice.values_of("service")) {
    text += service + "\t# my own service\n";
  }
  for (const auto& words : read_topology("service", 2)) {
    text += concat({join({words.begin() + 1, words.end()}, " "), "\t\t#", words[0], "\n"});
  }
  return text + "\n### End of the announcements\n";
}

/// Nobody waits for it, since it may well ask olsrd something.
void start_script(std::string path) {
  std::signal(SIGCHLD, SIG_IGN);
  posix_spawnattr_t attributes;
  sigset_t signals;
  ::posix_spawnattr_init(&attributes);
  sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(&attributes, &signals);
  sigfillset(&signals);
  ::posix_spawnattr_setsigdefault(&attributes, &signals);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* const argv[] = {path.data(), nullptr};
  ::posix_spawn(nullptr, argv[0], nullptr, &attributes, argv, environ);
  ::posix_spawnattr_destroy(&attributes);
}

void publish_announcements(const Plugin& nameservice) {
  const auto text = list_announcements(nameservice);
  if (text == read_text(SERVICES_FILE)) return;
  replace_file(SERVICES_FILE, text);
  for (const auto& script : nameservice.values_of("services-change-script")) start_script(script);
}

class Olsrd : public Daemon {
 public:
  explicit Olsrd(const OlsrdConf& conf) : conf_(conf) {}

  Answers refresh() override {
    const auto mesh = read_mesh(conf_.devices);
    std::vector<KernelRoute> routes;
    for (const auto& [destination, route] : mesh.routes) {
      const auto table = destination == "0.0.0.0/0" ? conf_.default_table : conf_.table;
      routes.push_back({table, destination, route.gateway, route.device});
    }
    routes_.replace(std::move(routes));
    if (const auto* plugin = conf_.find_plugin("nameservice")) publish_announcements(*plugin);
    auto answers = describe(mesh);
    answers["con"] = conf_.text;
    return answers;
  }

 private:
  const OlsrdConf& conf_;
  KernelRoutes routes_;
};

void run(const Strings& arguments) {
  const auto text = read_file(word_or(arguments, 0, ""));
  if (!text) fail("Usage: olsrd CONFIGURATION [PID_FILE]");
  const auto conf = parse_olsrd_conf(*text);
  std::optional<std::uint16_t> port;
  if (conf.find_plugin("txtinfo") != nullptr) port = TXTINFO_PORT;
  Olsrd olsrd(conf);
  PluginHost plugins(conf);
  MainLoop loop(olsrd, port, word_or(arguments, 1, ""));
  while (loop.turn(plugins.run_timers())) continue;
}

}  // namespace
}  // namespace qm::olsr

int main(int argc, char** argv) try {
  qm::olsr::run({argv + 1, argv + argc});
} catch (const std::exception& failure) {
  qm::print_error(failure.what());
  return 1;
}
