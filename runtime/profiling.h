// Timing every call that is made by name, for a developer who looks for the slow ones.
#pragma once

#include <chrono>
#include <string_view>

namespace qm {

/// Holds a file for each operation and program, with a line of microseconds for each call.
constexpr std::string_view PROFILING_DIR = "/var/run/qm-profiling";

/// Profiling is on while the modules' directory has a file of this name. Every program lists that
/// directory anyway, so the switch costs nothing while it is off.
constexpr std::string_view PROFILING_SWITCH = "profiling";

void enable_profiling();

/// Records the time until it dies. A failure to do so passes without a word.
class ProfiledCall {
 public:
  explicit ProfiledCall(std::string_view name) : name_(name) {}
  ProfiledCall(const ProfiledCall&) = delete;
  ProfiledCall& operator=(const ProfiledCall&) = delete;
  ~ProfiledCall();

 private:
  std::string_view name_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace qm
