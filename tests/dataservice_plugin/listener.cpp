// A peer in the mesh: prints every data-service message that it hears on a device. It knows the
// format from docs/dataservice.md alone and shares no code with the plugin.
//
// Usage: listener DEVICE
// Prints "listening", then for each message a line of tab-separated fields: the originator, the
// validity in seconds, the table and its values. It ends at the first message that is malformed.
#include <arpa/inet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cmath>
#include <iostream>
#include <stdexcept>
#include <string>

namespace {

void require(bool condition, const char* what) {
  if (!condition) throw std::runtime_error(what);
}

struct Bytes {
  std::string rest;

  std::string take(std::size_t size) {
    require(size <= rest.size(), "too few bytes");
    auto taken = rest.substr(0, size);
    rest.erase(0, size);
    return taken;
  }
  unsigned byte() { return static_cast<unsigned char>(take(1)[0]); }
  unsigned number() {
    const unsigned high = byte();
    return high * 256 + byte();
  }
  void zeros(std::size_t size) { require(take(size) == std::string(size, '\0'), "no zeros"); }
};

/// Bit by bit, by the definition: each byte's lowest bit first, and the result reflected.
unsigned checksum_of(const std::string& bytes) {
  unsigned remainder = 0, reflected = 0;
  for (const unsigned char byte : bytes) {
    for (int bit = 0; bit < 8; ++bit) {
      const bool divides = ((remainder >> 15 ^ byte >> bit) & 1) != 0;
      remainder = (remainder << 1 ^ (divides ? 0x8005 : 0)) & 0xFFFF;
    }
  }
  for (int bit = 0; bit < 16; ++bit) reflected |= (remainder >> bit & 1) << (15 - bit);
  return reflected;
}

std::string decode_body(Bytes body) {
  const auto size = body.rest.size();
  const unsigned checksum = body.number();
  require(checksum == checksum_of(body.rest), "wrong checksum");
  require(body.number() == 1, "wrong version");
  const unsigned values = body.number();
  require(body.number() == size, "wrong body length");
  std::string fields;
  for (unsigned field = 0; field <= values; ++field) {
    const unsigned length = body.number();
    fields += "\t" + body.take(length);
    body.zeros((4 - (2 + length) % 4) % 4);
  }
  require(body.rest.empty(), "bytes behind the last field");
  return fields;
}

void print_message(Bytes& packet, bool is_ipv6) {
  require(packet.byte() == 222, "wrong type");
  const unsigned validity = packet.byte();
  const unsigned size = packet.number();
  char originator[INET6_ADDRSTRLEN];
  inet_ntop(is_ipv6 ? AF_INET6 : AF_INET, packet.take(is_ipv6 ? 16 : 4).data(), originator,
            sizeof originator);
  require(packet.byte() == 255 && packet.byte() == 0, "wrong time to live or hop count");
  packet.number();
  const auto fields = decode_body({packet.take(size - (is_ipv6 ? 56 : 24))});
  packet.zeros(is_ipv6 ? 32 : 12);
  std::cout << originator << '\t' << std::ldexp(16 + (validity >> 4), int(validity & 15) - 8)
            << fields << std::endl;
}

int listen_on(const char* device) {
  const int listener = socket(AF_INET6, SOCK_DGRAM, 0);
  const sockaddr_in6 any{AF_INET6, htons(698), 0, in6addr_any, 0};
  ipv6_mreq group{{}, if_nametoindex(device)};
  inet_pton(AF_INET6, "ff02::6d", &group.ipv6mr_multiaddr);
  require(bind(listener, reinterpret_cast<const sockaddr*>(&any), sizeof any) == 0 &&
              setsockopt(listener, IPPROTO_IPV6, IPV6_JOIN_GROUP, &group, sizeof group) == 0,
          "cannot listen");
  return listener;
}

}  // namespace

int main(int argc, char** argv) try {
  require(argc == 2, "usage: listener DEVICE");
  const int listener = listen_on(argv[1]);
  std::cout << "listening" << std::endl;
  for (;;) {
    char buffer[65536];
    sockaddr_in6 sender{};
    socklen_t sender_size = sizeof sender;
    const auto size = recvfrom(listener, buffer, sizeof buffer, 0,
                               reinterpret_cast<sockaddr*>(&sender), &sender_size);
    require(size > 0, "cannot receive");
    Bytes packet{std::string(buffer, size)};
    require(packet.number() == size, "wrong packet length");
    packet.number();
    while (!packet.rest.empty()) print_message(packet, !IN6_IS_ADDR_V4MAPPED(&sender.sin6_addr));
  }
} catch (const std::exception& failure) {
  std::cerr << "listener: " << failure.what() << '\n';
  return 1;
}
