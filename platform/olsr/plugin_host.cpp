#include "platform/olsr/plugin_host.h"

#include <arpa/inet.h>
#include <dlfcn.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <list>

#include "platform/olsr/kernel.h"
#include "platform/olsr/plugin_parameters.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/random.h"

#pragma GCC visibility push(default)
extern "C" {
#include <defs.h>
#include <interfaces.h>
#include <mantissa.h>
#include <net_olsr.h>
#include <olsr.h>
#include <scheduler.h>
}
#pragma GCC visibility pop

struct timer_entry {
  /// Null once the timer is stopped.
  void (*callback)(void*);
  void* context;
  unsigned milliseconds;
  std::uint8_t jitter;
  bool periodic;
  std::chrono::steady_clock::time_point due;
};

namespace qm::olsr {
namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

constexpr int PLUGIN_INTERFACE_VERSION = 5;
constexpr std::uint16_t OLSR_PORT = 698;
constexpr const char* OLSR_IPV6_GROUP = "ff02::6d";
constexpr std::size_t PACKET_HEADER_BYTES = 4;
constexpr std::size_t LARGEST_IPV4_PACKET_BYTES = 1472;
constexpr std::size_t LARGEST_IPV6_PACKET_BYTES = 1452;

struct MeshLink : interface_olsr {
  std::string device;
  std::string messages;
  std::uint16_t packets_sent = 0;
};

daemon_configuration configuration;
std::list<timer_entry> timers;
std::list<MeshLink> links;

bool is_ipv6() { return configuration.ip_version == AF_INET6; }

/// Without a main address of the configured family, the first interface's has to do.
void find_main_address(const OlsrdConf& conf) {
  Strings candidates{conf.main_ip};
  for (const auto& device : conf.devices) {
    if (const auto interface = find_ipv4_interface(device))
      candidates.push_back(interface->address);
  }
  for (const auto& address : candidates) {
    if (::inet_pton(configuration.ip_version, address.c_str(), configuration.main_addr) == 1)
      return;
  }
}

template <typename Address>
ssize_t send_on(const std::string& device, const Address& address, const std::string& packet) {
  const Descriptor socket(::socket(configuration.ip_version, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
  const auto name_size = static_cast<socklen_t>(device.size());
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_BINDTODEVICE, device.data(), name_size) != 0)
    return -1;
  return ::sendto(socket.get(), packet.data(), packet.size(), 0,
                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
}

ssize_t broadcast(const std::string& device, const std::string& packet) {
  if (is_ipv6()) {
    sockaddr_in6 group{AF_INET6, htons(OLSR_PORT), 0, {}, 0};
    ::inet_pton(AF_INET6, OLSR_IPV6_GROUP, &group.sin6_addr);
    return send_on(device, group, packet);
  }
  const auto interface = find_ipv4_interface(device);
  if (!interface) return -1;
  const sockaddr_in all{AF_INET, htons(OLSR_PORT), {::inet_addr(interface->broadcast.c_str())}, {}};
  return send_on(device, all, packet);
}

void wind_up(timer_entry& timer) {
  const auto early = std::int64_t{timer.milliseconds} * get_random(timer.jitter + 1) / 100;
  timer.due = Clock::now() + Milliseconds(timer.milliseconds - early);
}

template <typename Function>
Function* entry_point(void* library, const char* name) {
  void* function = ::dlsym(library, name);
  if (function == nullptr) fail(::dlerror());
  return reinterpret_cast<Function*>(function);
}

using ParameterTable = void(const olsrd_plugin_parameters** params, int* size);

/// An option that the plugin does not know is told and passed over, as the daemon does.
void set_parameter(void* library, const DictEntry& option) {
  const auto get_parameters = entry_point<ParameterTable>(library, "olsrd_get_plugin_parameters");
  switch (store_plugin_parameter(get_parameters, option.key.c_str(), option.value.c_str())) {
    case PLUGIN_PARAMETER_STORED: break;
    case PLUGIN_PARAMETER_UNKNOWN:
      std::printf("Ignored parameter \"%s\"\n", option.key.c_str());
      break;
    case PLUGIN_PARAMETER_REFUSED:
      fail(concat({"Bad plugin parameter \"", option.key, "\" = \"", option.value, "\""}));
  }
}

void start(void* library, const Plugin& plugin) {
  if (entry_point<int()>(library, "olsrd_plugin_interface_version")() != PLUGIN_INTERFACE_VERSION) {
    fail(plugin.library + " has another interface version");
  }
  for (const auto& option : plugin.parameters) set_parameter(library, option);
  if (entry_point<int()>(library, "olsrd_plugin_init")() != 1)
    fail(plugin.library + " does not start");
}

}  // namespace

PluginHost::PluginHost(const OlsrdConf& conf) : conf_(conf) {
  configuration.ip_version = dict_value(conf.text, "IpVersion") == "6" ? AF_INET6 : AF_INET;
  configuration.ipsize = is_ipv6() ? sizeof(in6_addr) : sizeof(in_addr);
  for (const auto& device : conf.devices) {
    ifnet = &links.emplace_back(MeshLink{{ifnet}, device, {}});
  }
  for (const auto& plugin : conf.plugins) {
    const auto path = "/usr/lib/" + plugin.library;
    if (get_filesize(path) == 0) continue;
    libraries_.push_back(::dlopen(path.c_str(), RTLD_NOW));
    if (libraries_.back() == nullptr) fail(::dlerror());
    start(libraries_.back(), plugin);
  }
  std::fflush(stdout);
}

PluginHost::~PluginHost() {
  for (void* library : libraries_) ::dlclose(library);
}

std::optional<Milliseconds> PluginHost::run_timers() {
  std::optional<Milliseconds> wait;
  for (auto& timer : timers) {
    if (timer.callback != nullptr && timer.due <= Clock::now()) {
      find_main_address(conf_);
      wind_up(timer);
      timer.callback(timer.context);
      if (!timer.periodic) olsr_stop_timer(&timer);
    }
    if (timer.callback == nullptr) continue;
    const auto left = std::chrono::ceil<Milliseconds>(timer.due - Clock::now());
    wait = std::clamp(left, Milliseconds(0), wait.value_or(Milliseconds::max()));
  }
  for (auto& link : links) net_output(&link);
  return wait;
}

}  // namespace qm::olsr

using namespace qm::olsr;

daemon_configuration* olsr_cnf = &configuration;
interface_olsr* ifnet = nullptr;

char* strscpy(char* target, const char* source, size_t size) {
  std::snprintf(target, size, "%s", source);
  return target;
}

uint16_t get_msg_seqno() {
  static uint16_t next = 0;
  return next++;
}

/// The byte's halves a and b stand for (1 + a / 16) * 2^b sixteenths of a second, rounded up.
uint8_t reltime_to_me(uint32_t milliseconds) {
  for (int b = 0; b < 16; ++b) {
    for (int a = 0; a < 16; ++a) {
      if (std::ldexp(1 + a / 16.0, b) * 1000 / 16 >= milliseconds) {
        return static_cast<uint8_t>(a << 4 | b);
      }
    }
  }
  return UINT8_MAX;
}

timer_entry* olsr_start_timer(unsigned milliseconds, uint8_t jitter, bool periodic,
                              void (*callback)(void*), void* context, void* /*cookie*/) {
  timers.push_back({callback, context, milliseconds, jitter, periodic, {}});
  wind_up(timers.back());
  return &timers.back();
}

void olsr_change_timer(timer_entry* timer, unsigned milliseconds, uint8_t jitter, bool periodic) {
  *timer = {timer->callback, timer->context, milliseconds, jitter, periodic, {}};
  wind_up(*timer);
}

void olsr_stop_timer(timer_entry* timer) { timer->callback = nullptr; }

int net_outbuffer_push(interface_olsr* interface, const void* data, uint16_t size) {
  auto& messages = static_cast<MeshLink*>(interface)->messages;
  const auto largest = is_ipv6() ? LARGEST_IPV6_PACKET_BYTES : LARGEST_IPV4_PACKET_BYTES;
  if (PACKET_HEADER_BYTES + messages.size() + size > largest) return 0;
  messages.append(static_cast<const char*>(data), size);
  return size;
}

int net_output(interface_olsr* interface) {
  auto& link = *static_cast<MeshLink*>(interface);
  if (link.messages.empty()) return 0;
  const std::uint16_t header[] = {
      htons(static_cast<std::uint16_t>(PACKET_HEADER_BYTES + link.messages.size())),
      htons(link.packets_sent++)};
  const auto packet = std::string(reinterpret_cast<const char*>(header), sizeof header) +
                      std::exchange(link.messages, "");
  return static_cast<int>(broadcast(link.device, packet));
}
