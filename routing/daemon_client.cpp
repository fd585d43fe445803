#include "routing/daemon_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>

#include "runtime/clock.h"
#include "runtime/descriptor.h"
#include "runtime/text.h"

namespace qm {
namespace {

using SteadyClock = std::chrono::steady_clock;

struct DaemonPort {
  std::uint16_t number;
  Seconds time_limit;
};

constexpr DaemonPort OLSRD_TXTINFO{2006, Seconds(4)};
constexpr DaemonPort OLSRD2_TELNET{2009, Seconds(2)};

/// Only begins to connect: the queue of a daemon that hangs fills up, and waiting for a place in it
/// counts towards the time limit.
Descriptor connect_locally(std::uint16_t port) {
  Descriptor connection(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    connection.close();
  }
  return connection;
}

/// False once the deadline has passed, even if the connection is ready.
bool wait_for(const Descriptor& connection, short event, SteadyClock::time_point deadline) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return false;
    pollfd watched{connection.get(), event, 0};
    if (::poll(&watched, 1, static_cast<int>(left.count())) > 0) return true;
  }
}

DaemonAnswer ask(DaemonPort port, std::string_view request) {
  const auto deadline = SteadyClock::now() + port.time_limit;
  const auto line = concat({"/", request, "\n"});
  const auto connection = connect_locally(port.number);
  DaemonAnswer answer;
  if (!connection || !wait_for(connection, POLLOUT, deadline) ||
      ::send(connection.get(), line.data(), line.size(), MSG_NOSIGNAL) < 0) {
    return answer;
  }
  while (wait_for(connection, POLLIN, deadline)) {
    errno = 0;
    if (read_some(connection.get(), answer.text) || errno == EAGAIN) continue;
    answer.complete = errno == 0;
    break;
  }
  return answer;
}

}  // namespace

DaemonAnswer ask_olsrd(std::string_view request) { return ask(OLSRD_TXTINFO, request); }

DaemonAnswer ask_olsrd2(std::string_view request) { return ask(OLSRD2_TELNET, request); }

}  // namespace qm
