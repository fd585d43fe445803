#include "platform/olsr/main_loop.h"

#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>

#include "platform/olsr/topology.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm::olsr {
namespace {

constexpr timeval CLIENT_PATIENCE{2, 0};
constexpr int WAITING_CLIENTS = 8;

Descriptor watch_signals() {
  std::signal(SIGPIPE, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGINT);
  ::sigprocmask(SIG_BLOCK, &ending, nullptr);
  return Descriptor(::signalfd(-1, &ending, SFD_CLOEXEC));
}

Descriptor watch_topology() {
  Descriptor changes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  make_directories(TOPOLOGY_DIR);
  if (::inotify_add_watch(changes.get(), TOPOLOGY_DIR, IN_CLOSE_WRITE | IN_MOVE | IN_DELETE) < 0) {
    fail_with_errno("watch", TOPOLOGY_DIR);
  }
  return changes;
}

/// The kernel drops a device's routes with its address.
Descriptor watch_devices() {
  Descriptor changes(::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE));
  const sockaddr_nl groups{AF_NETLINK, 0, 0, RTMGRP_LINK | RTMGRP_IPV4_IFADDR};
  if (::bind(changes.get(), reinterpret_cast<const sockaddr*>(&groups), sizeof groups) != 0) {
    fail_with_errno("watch", "the devices");
  }
  return changes;
}

Descriptor listen_locally(std::uint16_t port) {
  Descriptor listener(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  const int on = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  const sockaddr_in address{AF_INET, htons(port), {htonl(INADDR_LOOPBACK)}, {}};
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener.get(), WAITING_CLIENTS) != 0) {
    fail_with_errno("listen on port", decimal(port));
  }
  return listener;
}

std::string read_request(const Descriptor& client) {
  std::string text;
  while (!contains(text, "\n") && read_some(client.get(), text)) continue;
  return std::string(trim(trim_start(before(text, "\n"), "/")));
}

}  // namespace

MainLoop::MainLoop(Daemon& daemon, std::optional<std::uint16_t> port, std::string pid_file)
    : daemon_(daemon),
      pid_file_(std::move(pid_file)),
      signals_(watch_signals()),
      file_changes_(watch_topology()),
      device_changes_(watch_devices()),
      listener_(port ? listen_locally(*port) : Descriptor()),
      answers_(daemon_.refresh()) {
  if (!pid_file_.empty()) write_file(pid_file_, decimal(::getpid()) + "\n");
}

MainLoop::~MainLoop() {
  if (!pid_file_.empty()) ::unlink(pid_file_.c_str());
}

bool MainLoop::turn(std::optional<std::chrono::milliseconds> longest_wait) {
  pollfd events[] = {{signals_.get(), POLLIN, 0},
                     {listener_.get(), POLLIN, 0},
                     {file_changes_.get(), POLLIN, 0},
                     {device_changes_.get(), POLLIN, 0}};
  ::poll(events, std::size(events), longest_wait ? static_cast<int>(longest_wait->count()) : -1);
  if (events[0].revents != 0) return false;
  refresh_if_changed();
  if (events[1].revents != 0) answer_client();
  return true;
}

void MainLoop::refresh_if_changed() {
  const auto changes = read_all(file_changes_.get()) + read_all(device_changes_.get());
  if (!changes.empty()) answers_ = daemon_.refresh();
}

void MainLoop::answer_client() {
  const Descriptor client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  for (const int direction : {SO_RCVTIMEO, SO_SNDTIMEO}) {
    ::setsockopt(client.get(), SOL_SOCKET, direction, &CLIENT_PATIENCE, sizeof CLIENT_PATIENCE);
  }
  const auto answer = answers_.find(read_request(client));
  if (answer != answers_.end()) write_all(client.get(), answer->second);
}

}  // namespace qm::olsr
