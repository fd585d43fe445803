// The stand-in for olsrd2: olsrd2 PID_FILE TABLE_ID [DEVICE...]
//
// Of the columns of its answers, those that nobody reads hold "-".
#include "platform/olsr/kernel.h"
#include "platform/olsr/main_loop.h"
#include "platform/olsr/topology.h"
#include "runtime/failure.h"

namespace qm::olsr {
namespace {

constexpr std::uint16_t TELNET_PORT = 2009;
constexpr std::string_view USUAL_RATE = "54Mbit/s";
constexpr const char* UNMEASURED_RATE = "255bit/s";

struct Route {
  std::string next_hop;
  std::string hops;
  std::string cost;
};

/// From the values by their column, counted from 1.
std::string row(const std::map<std::size_t, std::string>& values) {
  Strings fields(values.rbegin()->first, "-");
  for (const auto& [column, value] : values) fields[column - 1] = value;
  return join(fields, "\t") + "\n";
}

class Olsrd2 : public Daemon {
 public:
  Olsrd2(unsigned table, Strings devices) : table_(table), devices_(std::move(devices)) {}

  Answers refresh() override {
    Answers answers;
    std::map<std::string, std::string> device_of_link;
    std::map<std::string, Route> routes;
    for (const auto& words : read_topology("link6", 4)) {
      const auto &device = words[0], &link = words[1], &address = words[2], &mac = words[3];
      if (!has_item(devices_, device) || !is_device_up(device)) continue;
      const auto in = word_or(words, 4, USUAL_RATE);
      const auto out = word_or(words, 5, USUAL_RATE);
      answers["nhdpinfo link"] +=
          row({{1, device}, {2, link}, {10, mac}, {14, address}, {18, in}, {20, out}});
      // A neighbour that also has an IPv4 address on the link gets a line for that family. The
      // node lets olsrd2 originate no IPv4 address, and olsrd2 measures nothing over IPv4.
      const auto link4 = word_or(words, 6, "");
      if (!link4.empty()) {
        answers["nhdpinfo link"] += row({{1, device},
                                         {2, link4},
                                         {10, mac},
                                         {14, "-"},
                                         {18, UNMEASURED_RATE},
                                         {20, UNMEASURED_RATE}});
      }
      answers["nhdpinfo neighbor"] += row({{1, address}, {3, "true"}, {4, "1"}, {7, in}, {9, out}});
      device_of_link[link] = device;
      routes[address] = {link, "1", "1"};
    }
    for (const auto& words : read_topology("route6", 4)) {
      if (device_of_link.count(words[1]) != 0) routes[words[0]] = {words[1], words[2], words[3]};
    }

    std::vector<KernelRoute> kernel_routes;
    for (const auto& [destination, route] : routes) {
      const auto& device = device_of_link[route.next_hop];
      answers["olsrv2info route"] += row(
          {{1, destination}, {2, route.next_hop}, {3, device}, {4, route.cost}, {5, route.hops}});
      kernel_routes.push_back({table_, destination, route.next_hop, device});
    }
    routes_.replace(std::move(kernel_routes));
    return answers;
  }

 private:
  unsigned table_;
  Strings devices_;
  KernelRoutes routes_;
};

void run(const Strings& arguments) {
  const auto table = parse_integer(word_or(arguments, 1, ""));
  if (!table) fail("Usage: olsrd2 PID_FILE TABLE_ID [DEVICE...]");
  Olsrd2 olsrd2(static_cast<unsigned>(*table), {arguments.begin() + 2, arguments.end()});
  MainLoop loop(olsrd2, TELNET_PORT, arguments[0]);
  while (loop.turn()) continue;
}

}  // namespace
}  // namespace qm::olsr

int main(int argc, char** argv) try {
  qm::olsr::run({argv + 1, argv + argc});
} catch (const std::exception& failure) {
  qm::print_error(failure.what());
  return 1;
}
