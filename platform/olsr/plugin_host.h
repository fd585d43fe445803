// Runs real plugins inside the olsrd stand-in: loads them, drives their timers and sends their
// messages. With plugin_parameters.c it defines what the headers of tree/src declare, so there is
// one for each process.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include "platform/olsr/olsrd_conf.h"

namespace qm::olsr {

class PluginHost {
 public:
  /// Loads the configured plugins but the built-in ones. Fails when one cannot be loaded or refuses
  /// a parameter.
  explicit PluginHost(const OlsrdConf& conf);
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;
  ~PluginHost();

  /// Runs the timers that are due and sends what they queued. Tells the time until the next one.
  std::optional<std::chrono::milliseconds> run_timers();

 private:
  const OlsrdConf& conf_;
  std::vector<void*> libraries_;
};

}  // namespace qm::olsr
