// What both daemons wait for: a change of the mesh, a request on their text port, or their end.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "runtime/descriptor.h"

namespace qm::olsr {

/// The answer to each request line, without its "/".
using Answers = std::map<std::string, std::string>;

class Daemon {
 public:
  Daemon() = default;
  Daemon(const Daemon&) = delete;
  Daemon& operator=(const Daemon&) = delete;
  virtual ~Daemon() = default;

  /// Takes in the topology and the devices as they are now.
  virtual Answers refresh() = 0;
};

class MainLoop {
 public:
  /// Binds the port, has the daemon refresh itself and only then writes the PID file, if one is
  /// named: whoever waits for that finds the routes and the answers in place.
  MainLoop(Daemon& daemon, std::optional<std::uint16_t> port, std::string pid_file);
  MainLoop(const MainLoop&) = delete;
  MainLoop& operator=(const MainLoop&) = delete;
  ~MainLoop();

  /// Waits for the next event, but not for longer than given, and deals with it. False once the
  /// daemon is told to end.
  bool turn(std::optional<std::chrono::milliseconds> longest_wait = {});

 private:
  void refresh_if_changed();
  void answer_client();

  Daemon& daemon_;
  std::string pid_file_;
  Descriptor signals_;
  Descriptor file_changes_;
  Descriptor device_changes_;
  Descriptor listener_;
  Answers answers_;
};

}  // namespace qm::olsr
