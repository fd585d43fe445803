// The platform's NTP program, as far as it leaves the clock alone:
//   ntpd -w -n -q -p SERVER...   asks each server once and reports the offsets
//   ntpd -l                      answers such questions, on the lab's other hosts
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

constexpr const char* NTP_PORT = "123";
constexpr int PATIENCE_MICROSECONDS = 500000;
constexpr double SECONDS_FROM_1900_TO_1970 = 2208988800.0;
constexpr double FRACTIONS_PER_SECOND = 4294967296.0;
constexpr std::uint8_t VERSION_4_CLIENT = 0x23;
constexpr std::uint8_t VERSION_4_SERVER = 0x24;

/// Seconds since 1900, in the byte order of the network.
struct Stamp {
  std::uint32_t whole;
  std::uint32_t fraction;

  double seconds() const { return ntohl(whole) + ntohl(fraction) / FRACTIONS_PER_SECOND; }
};

struct Packet {
  std::uint8_t kind;
  std::uint8_t stratum;
  std::uint8_t unused[22];
  Stamp asked;
  Stamp received;
  Stamp sent;
};

Stamp now() {
  timeval time{};
  gettimeofday(&time, nullptr);
  const double seconds = static_cast<double>(time.tv_sec) + SECONDS_FROM_1900_TO_1970;
  const double fraction = static_cast<double>(time.tv_usec) / 1e6 * FRACTIONS_PER_SECOND;
  return {htonl(static_cast<std::uint32_t>(std::fmod(seconds, FRACTIONS_PER_SECOND))),
          htonl(static_cast<std::uint32_t>(fraction))};
}

/// A socket that is bound or connected to the host's NTP port; -1 on a failure.
int open_socket(const char* host, int (*attach)(int, const sockaddr*, socklen_t)) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* address = nullptr;
  if (getaddrinfo(host, NTP_PORT, &hints, &address) != 0) return -1;
  const int channel = socket(AF_INET, SOCK_DGRAM, 0);
  const bool attached = attach(channel, address->ai_addr, address->ai_addrlen) == 0;
  freeaddrinfo(address);
  return attached ? channel : -1;
}

int serve() {
  const int channel = open_socket("0.0.0.0", bind);
  if (channel < 0) {
    std::perror("ntpd");
    return 1;
  }
  for (;;) {
    Packet request{};
    sockaddr client{};
    socklen_t size = sizeof client;
    if (recvfrom(channel, &request, sizeof request, 0, &client, &size) != sizeof request) continue;
    const Packet reply{VERSION_4_SERVER, 2, {}, request.sent, now(), now()};
    sendto(channel, &reply, sizeof reply, 0, &client, size);
  }
}

/// Runs in a process of its own, which the timer ends if the name or the server stays silent.
int ask(const char* server) {
  const itimerval patience{{}, {0, PATIENCE_MICROSECONDS}};
  setitimer(ITIMER_REAL, &patience, nullptr);
  const int channel = open_socket(server, connect);
  Packet packet{VERSION_4_CLIENT, 0, {}, {}, {}, now()};
  if (send(channel, &packet, sizeof packet, 0) < 0) return 1;
  if (recv(channel, &packet, sizeof packet, 0) != sizeof packet) return 1;
  const double there = packet.received.seconds() - packet.asked.seconds();
  const double back = now().seconds() - packet.sent.seconds();
  std::fprintf(stderr, "ntpd: reply from %s: offset:%+f delay:%f\n", server, (there - back) / 2,
               there + back);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> servers;
  for (int option = 0; (option = getopt(argc, argv, "lnqwp:")) != -1;) {
    if (option == 'l') return serve();
    if (option == '?') return 1;
    if (option == 'p') servers.push_back(optarg);
  }
  for (const char* server : servers) {
    if (fork() == 0) _exit(ask(server));
  }
  bool answered = false;
  for (int status = 0; wait(&status) > 0;) answered |= status == 0;
  return answered ? 0 : 1;
}
