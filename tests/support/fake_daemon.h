// A routing daemon's text port, for tests outside the lab.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "runtime/descriptor.h"
#include "runtime/text.h"

namespace qm {

constexpr std::uint16_t OLSRD_PORT = 2006;
constexpr std::uint16_t OLSRD2_PORT = 2009;

/// Moves this process, once, into a network of its own that has only "lo". The daemons' ports are
/// fixed, and tests run side by side.
void enter_private_network();

/// Listens in the private network while it lives.
class FakeDaemon {
 public:
  /// Gets the request line without its "/", and the client's descriptor.
  using Handler = std::function<void(const std::string& request, int client)>;

  FakeDaemon(std::uint16_t port, Handler handler);

  /// Answers these requests, and all others with nothing.
  FakeDaemon(std::uint16_t port, const std::map<std::string, std::string>& answers);

  ~FakeDaemon();

  Strings requests();

 private:
  void serve(const Handler& handler);

  Descriptor listener_;
  std::mutex mutex_;
  Strings requests_;
  std::thread server_;
};

}  // namespace qm
