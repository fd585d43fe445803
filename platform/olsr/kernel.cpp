#include "platform/olsr/kernel.h"

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <cstring>
#include <set>

#include "runtime/text.h"

namespace qm::olsr {
namespace {

std::optional<ifreq> ask_device(const std::string& device, unsigned long question) {
  const Descriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq request{};
  device.copy(request.ifr_name, IFNAMSIZ - 1);
  if (::ioctl(socket.get(), question, &request) != 0) return std::nullopt;
  return request;
}

std::optional<in_addr> ask_address(const std::string& device, unsigned long question) {
  const auto answer = ask_device(device, question);
  if (!answer) return std::nullopt;
  sockaddr_in address{};
  std::memcpy(&address, &answer->ifr_addr, sizeof address);
  return address.sin_addr;
}

std::string to_text(in_addr address) {
  char text[INET_ADDRSTRLEN];
  return ::inet_ntop(AF_INET, &address, text, sizeof text);
}

template <typename Value>
std::string bytes_of(const Value& value) {
  return {reinterpret_cast<const char*>(&value), sizeof value};
}

/// Empty for a malformed address, which the kernel then refuses.
std::string address_bytes(int family, std::string_view text) {
  in6_addr address{};
  if (::inet_pton(family, std::string(text).c_str(), &address) != 1) return {};
  return bytes_of(address).substr(0, family == AF_INET ? sizeof(in_addr) : sizeof address);
}

/// All values here are whole multiples of four bytes long, so none needs padding.
std::string attribute(unsigned short type, const std::string& value) {
  return bytes_of(rtattr{static_cast<unsigned short>(RTA_LENGTH(value.size())), type}) + value;
}

std::string route_message(unsigned short action, const KernelRoute& route) {
  const unsigned char family = contains(route.destination, ":") ? AF_INET6 : AF_INET;
  const auto address = before(route.destination, "/");
  const auto length = parse_integer(after(route.destination, "/"));
  const bool is_direct = address == route.gateway;

  rtmsg message{};
  message.rtm_family = family;
  message.rtm_dst_len = static_cast<unsigned char>(length.value_or(family == AF_INET ? 32 : 128));
  message.rtm_protocol = RTPROT_BOOT;
  message.rtm_scope = is_direct ? RT_SCOPE_LINK : RT_SCOPE_UNIVERSE;
  message.rtm_type = RTN_UNICAST;
  if (!is_direct && family == AF_INET) message.rtm_flags = RTNH_F_ONLINK;

  auto body = bytes_of(message) + attribute(RTA_TABLE, bytes_of(route.table)) +
              attribute(RTA_DST, address_bytes(family, address)) +
              attribute(RTA_OIF, bytes_of(::if_nametoindex(route.device.c_str())));
  if (!is_direct) body += attribute(RTA_GATEWAY, address_bytes(family, route.gateway));

  nlmsghdr header{};
  header.nlmsg_len = static_cast<unsigned>(NLMSG_LENGTH(body.size()));
  header.nlmsg_type = action;
  header.nlmsg_flags = NLM_F_REQUEST | NLM_F_ACK;
  if (action == RTM_NEWROUTE) header.nlmsg_flags |= NLM_F_CREATE | NLM_F_REPLACE;
  return bytes_of(header) + body;
}

/// Tells whether the kernel agreed.
bool tell_kernel(const Descriptor& netlink, const std::string& message) {
  std::string answer;
  nlmsgerr result{};
  if (!write_all(netlink.get(), message) || !read_some(netlink.get(), answer)) return false;
  answer.copy(reinterpret_cast<char*>(&result), sizeof result, NLMSG_HDRLEN);
  return result.error == 0;
}

}  // namespace

bool is_device_up(const std::string& device) {
  const auto answer = ask_device(device, SIOCGIFFLAGS);
  return answer && (answer->ifr_flags & IFF_UP) != 0;
}

std::optional<Ipv4Interface> find_ipv4_interface(const std::string& device) {
  const auto address = ask_address(device, SIOCGIFADDR);
  const auto netmask = ask_address(device, SIOCGIFNETMASK);
  if (!address || !netmask || !is_device_up(device)) return std::nullopt;
  return Ipv4Interface{device, to_text(*address), to_text(*netmask),
                       to_text({address->s_addr | ~netmask->s_addr})};
}

KernelRoutes::KernelRoutes()
    : netlink_(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE)) {}

KernelRoutes::~KernelRoutes() { replace({}); }

void KernelRoutes::replace(std::vector<KernelRoute> routes) {
  std::set<std::string> destinations;
  for (const auto& route : routes) {
    destinations.insert(route.destination);
    if (!tell_kernel(netlink_, route_message(RTM_NEWROUTE, route))) {
      print_error(concat({"The kernel refuses the route to ", route.destination}));
    }
  }
  for (const auto& route : installed_) {
    if (destinations.count(route.destination) != 0) continue;
    tell_kernel(netlink_, route_message(RTM_DELROUTE, route));
  }
  installed_ = std::move(routes);
}

}  // namespace qm::olsr
