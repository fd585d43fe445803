// The door to other processes: argument vectors and time limits, never a composed command line.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/text.h"

namespace qm {

/// The status of a program that is not installed.
constexpr int NOT_FOUND_STATUS = 127;

struct Outcome {
  /// As a shell gives it: 126 or 127 when the program did not start, 128 + n after signal n.
  int status = 0;
  bool timed_out = false;
  std::string output;
  std::string errors;

  bool ok() const { return status == 0; }
};

/// Receives output as it comes, in whole lines.
using LineSink = std::function<void(std::string_view lines)>;

/// A process to start. Unless told otherwise it shares this program's input, output and errors.
class Command {
 public:
  /// A program: a node path, or a name to look up in `PATH`, followed by its arguments.
  explicit Command(Strings argv);
  Command(std::initializer_list<std::string_view> argv);
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  /// A copy of this process that runs `body` and ends with the status that it returns.
  static Command forked(std::function<int()> body);

  /// Feeds it the text; an empty text gives it /dev/null.
  Command& input(std::string_view text);

  Command& capture_output();
  Command& discard_output();
  Command& output_to(LineSink sink);
  /// The file is created or emptied.
  Command& output_to_file(std::string_view path);

  Command& capture_errors();
  Command& discard_errors();
  Command& errors_to(LineSink sink);
  /// Errors go wherever the output goes.
  Command& merge_errors();

  Command& environment(std::string_view name, std::string_view value);

  /// Sends `signal` when the time is up, and SIGKILL when that does not help.
  Command& time_limit(Seconds limit, int signal = SIGTERM);

  /// Promises that it changes nothing which this process may have read: see generation.h.
  Command& read_only();

  /// Waits for the process itself, not for a daemon that it leaves behind.
  Outcome run();

  /// As `run`, but a status other than 0 is thrown as a `Failure`.
  Outcome check();

  /// As `run`, and does other work meanwhile. It waits for the process even when that work fails.
  Outcome run_beside(const std::function<void()>& meanwhile);

  /// Starts it in a session of its own, on /dev/null, and does not wait.
  void detach();

 private:
  friend class Child;

  struct Route {
    enum Kind { shared, discarded, captured, file, merged } kind = shared;
    LineSink sink;
    std::string path;
  };

  explicit Command(std::function<int()> body);

  Strings argv_;
  std::function<int()> body_;
  Strings environment_;
  std::optional<std::string> input_;
  Route output_;
  Route errors_;
  std::optional<Seconds> limit_;
  int limit_signal_ = SIGTERM;
  bool read_only_ = false;
};

/// Throws the `Failure` "<program> ended with status <status>", with that status, unless it is 0.
void check_exit_status(std::string_view program, int status);

/// What a program that changes nothing prints. Its status and its errors are dropped.
std::string query(Strings argv);

/// Whether `QM_DEBUG` asks for a trace of operations and started programs.
bool is_tracing();

/// Writes one step of that trace to standard error.
void trace(std::string_view name, const Strings& arguments);

}  // namespace qm
