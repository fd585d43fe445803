/*
 * Answers text requests on a loopback TCP port inside a network namespace that the process makes
 * for itself. The constructor enters that namespace, listens, and then starts one thread, which
 * takes clients one after another, notes each request and passes it to the handler. The mutex
 * guards the noted requests, since the test reads them from its own thread.
 */
#include "tests/support/fake_daemon.h"

#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "runtime/failure.h"

namespace qm {
namespace {

void require(bool done, std::string_view action) {
  if (!done) fail_with_errno(action, "for a fake daemon");
}

void tell_kernel(const char* path, std::string_view text) {
  require(write_all(Descriptor(::open(path, O_WRONLY)).get(), text), "map the user");
}

// The ids are read first, because they show as unmapped after unshare(). User 1000 gives "0 1000
// 1": root inside is 1000 outside. The kernel takes an unprivileged gid_map only after "deny" is
// in setgroups. It also refuses a new user namespace to a process with several threads, so this
// must run before any thread starts.
void become_root_of_own_namespace() {
  const auto user = format("0 %u 1", ::geteuid());
  const auto group = format("0 %u 1", ::getegid());
  require(::unshare(CLONE_NEWUSER) == 0, "make a user namespace");
  tell_kernel("/proc/self/setgroups", "deny");
  tell_kernel("/proc/self/uid_map", user);
  tell_kernel("/proc/self/gid_map", group);
}

}  // namespace

void enter_private_network() {
  static bool entered = false;
  // A second unshare() would part later sockets from the listeners of earlier daemons.
  if (std::exchange(entered, true)) return;
  if (::geteuid() != 0) become_root_of_own_namespace();
  require(::unshare(CLONE_NEWNET) == 0, "make a network namespace");
  ifreq loopback{};
  std::string_view("lo").copy(loopback.ifr_name, IFNAMSIZ - 1);
  loopback.ifr_flags = IFF_UP;
  const Descriptor socket(::socket(AF_INET, SOCK_DGRAM, 0));
  require(::ioctl(socket.get(), SIOCSIFFLAGS, &loopback) == 0, "bring lo up");
}

FakeDaemon::FakeDaemon(std::uint16_t port, Handler handler) {
  enter_private_network();
  listener_ = Descriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}, {}};
  require(::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0,
          "bind the port");
  require(::listen(listener_.get(), 1) == 0, "listen");
  // Starts last, when the port already listens, so a client may connect as soon as the constructor
  // returns.
  server_ = std::thread(&FakeDaemon::serve, this, std::move(handler));
}

FakeDaemon::FakeDaemon(std::uint16_t port, const std::map<std::string, std::string>& answers)
    : FakeDaemon(port, Handler([answers](const std::string& request, int client) {
                   if (answers.count(request) != 0) write_all(client, answers.at(request));
                 })) {}

// The shutdown makes a blocked accept4() fail, which ends the loop in serve(); without it join()
// would wait forever.
FakeDaemon::~FakeDaemon() {
  ::shutdown(listener_.get(), SHUT_RDWR);
  server_.join();
}

Strings FakeDaemon::requests() {
  const std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

void FakeDaemon::serve(const Handler& handler) {
  while (const Descriptor client{::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC)}) {
    std::string line;
    while (!contains(line, "\n") && read_some(client.get(), line)) continue;
    const std::string request(before(after(line, "/"), "\n"));
    {
      // The request is noted before the answer goes out, so a client that has its answer finds it
      // in requests(). The lock ends before the handler runs, which may therefore call requests()
      // itself.
      const std::lock_guard<std::mutex> lock(mutex_);
      requests_.push_back(request);
    }
    handler(request, client.get());
  }
}

}  // namespace qm
