#include "runtime/process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/signals.h"

namespace qm {
namespace {

using Milliseconds = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

/// How long a process may take to obey the signal of its time limit.
constexpr Seconds GRACE_PERIOD{2};
/// The board's kernel has no descriptor that tells of a child's end, so we look now and then.
constexpr Milliseconds LONGEST_PAUSE{50};
/// What a pipe holds; a daemon that keeps writing must not keep us reading.
constexpr std::size_t PIPE_CAPACITY_BYTES = 65536;

/// What becomes the child's input, output and errors; -1 leaves it the parent's.
using Streams = std::array<int, 3>;

Descriptor open_null_device() { return Descriptor(::open("/dev/null", O_RDWR | O_CLOEXEC)); }

/// Returns the child's end and leaves the parent's, which does not block, in `ours`.
Descriptor open_pipe(Descriptor& ours, bool child_reads) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) fail_with_errno("create", "a pipe");
  ours = Descriptor(ends[child_reads ? 1 : 0]);
  ::fcntl(ours.get(), F_SETFL, O_NONBLOCK);
  return Descriptor(ends[child_reads ? 0 : 1]);
}

std::vector<char*> pointers_to(Strings& texts) {
  std::vector<char*> pointers;
  for (auto& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// Our own environment, with the "NAME=value" settings of `overrides` in the place of ours.
std::vector<char*> environment_with(Strings& overrides) {
  std::vector<char*> settings;
  for (char** ours = environ; *ours != nullptr; ++ours) {
    const auto same_name = [ours](const std::string& other) {
      return before(other, "=") == before(*ours, "=");
    };
    if (std::none_of(overrides.begin(), overrides.end(), same_name)) settings.push_back(*ours);
  }
  for (char* setting : pointers_to(overrides)) settings.push_back(setting);
  return settings;
}

/// Returns 0 or the number of the error. The program starts with every signal in working order.
int spawn(pid_t& pid, Strings argv, Strings& environment, const Streams& streams) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  for (int target = 0; target < 3; ++target) {
    if (streams[target] >= 0) ::posix_spawn_file_actions_adddup2(&actions, streams[target], target);
  }
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t signals;
  ::sigemptyset(&signals);
  ::posix_spawnattr_setsigmask(&attributes, &signals);
  ::sigaddset(&signals, SIGPIPE);
  ::posix_spawnattr_setsigdefault(&attributes, &signals);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  argv[0] = host_path(argv[0]);
  const auto start = [&] {
    return ::posix_spawnp(&pid, argv[0].c_str(), &actions, &attributes, pointers_to(argv).data(),
                          environment_with(environment).data());
  };
  int error = start();
  if (error == ENOEXEC) {
    // An operator's script without an interpreter line, which a shell would run too.
    argv.insert(argv.begin(), host_path("/bin/sh"));
    error = start();
  }
  ::posix_spawnattr_destroy(&attributes);
  ::posix_spawn_file_actions_destroy(&actions);
  return error;
}

/// The copy must never return into the code of its original, nor run that one's destructors.
[[noreturn]] void run_in_copy(const std::function<int()>& body) noexcept {
  int status = 1;
  try {
    status = body();
  } catch (const Failure& failure) {
    if (*failure.what() != '\0') print_error(failure.what());
    status = failure.status();
  }
  ::_exit(status);
}

/// One stream from the child: collects the text, or hands its whole lines to a sink.
struct Inflow {
  Descriptor pipe;
  std::string& text;
  const LineSink& sink;

  void receive() {
    if (!read_some(pipe.get(), text)) pipe.close();
    pass_on(text.rfind('\n') + 1);
  }

  void finish() {
    const auto limit = text.size() + PIPE_CAPACITY_BYTES;
    while (pipe && text.size() < limit && read_some(pipe.get(), text)) continue;
    pass_on(text.size());
  }

  void pass_on(std::size_t size) {
    if (!sink || size == 0) return;
    sink(std::string_view(text).substr(0, size));
    text.erase(0, size);
  }
};

}  // namespace

/// One run of a command.
class Child {
 public:
  explicit Child(Command& command)
      : command_(command),
        output_{{}, outcome_.output, command.output_.sink},
        errors_{{}, outcome_.errors, command.errors_.sink} {}

  Outcome wait() {
    if (command_.limit_) deadline_ = SteadyClock::now() + *command_.limit_;
    for (Milliseconds pause{1}; !has_ended(); pause = std::min(pause * 2, LONGEST_PAUSE)) {
      enforce_deadline();
      exchange(pause);
    }
    output_.finish();
    errors_.finish();
    return std::move(outcome_);
  }

  void start() {
    const Descriptor input = connect_input();
    const Descriptor output = connect(command_.output_, output_);
    const Descriptor errors = connect(command_.errors_, errors_);
    const bool merged = command_.errors_.kind == Command::Route::merged;
    const Streams streams{input.get(), output.get(), merged ? STDOUT_FILENO : errors.get()};
    if (command_.body_) return start_copy(streams);

    if (is_tracing()) trace("run", command_.argv_);
    if (const int error = spawn(pid_, command_.argv_, command_.environment_, streams)) {
      pid_ = 0;
      outcome_.status = error == ENOENT ? NOT_FOUND_STATUS : 126;
      const int target = merged ? output.get() : errors.get();
      write_all(target >= 0 ? target : STDERR_FILENO,
                concat({command_.argv_[0], ": ", std::strerror(error), "\n"}));
    }
  }

 private:
  Descriptor connect_input() {
    if (!command_.input_) return {};
    unsent_ = *command_.input_;
    return unsent_.empty() ? open_null_device() : open_pipe(input_, true);
  }

  static Descriptor connect(const Command::Route& route, Inflow& inflow) {
    if (route.kind == Command::Route::discarded) return open_null_device();
    if (route.kind == Command::Route::captured) return open_pipe(inflow.pipe, false);
    if (route.kind != Command::Route::file) return {};
    auto file = open_file(route.path, O_WRONLY | O_CREAT | O_TRUNC);
    if (!file) fail_with_errno("write", route.path);
    return file;
  }

  void start_copy(const Streams& streams) {
    pid_ = ::fork();
    if (pid_ < 0) fail_with_errno("start", "a process");
    if (pid_ > 0) return;
    for (int target = 0; target < 3; ++target) {
      if (streams[target] >= 0) ::dup2(streams[target], target);
    }
    input_.close();
    for (auto& setting : command_.environment_) ::putenv(setting.data());
    run_in_copy(command_.body_);
  }

  bool has_ended() {
    if (pid_ == 0) return true;
    const bool only_waiting = !input_ && !output_.pipe && !errors_.pipe && !deadline_;
    int status = 0;
    const pid_t ended = ::waitpid(pid_, &status, only_waiting ? 0 : WNOHANG);
    if (ended < 0 && errno != EINTR) fail_with_errno("wait for", "a process");
    if (ended <= 0) return false;
    outcome_.status = WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
    return true;
  }

  void enforce_deadline() {
    if (!deadline_ || SteadyClock::now() < *deadline_) return;
    ::kill(pid_, outcome_.timed_out ? SIGKILL : command_.limit_signal_);
    outcome_.timed_out = true;
    *deadline_ += GRACE_PERIOD;
  }

  void exchange(Milliseconds longest_wait) {
    pollfd pipes[] = {{input_.get(), POLLOUT, 0},
                      {output_.pipe.get(), POLLIN, 0},
                      {errors_.pipe.get(), POLLIN, 0}};
    if (::poll(pipes, 3, static_cast<int>(longest_wait.count())) <= 0) return;
    if (pipes[0].revents != 0) send();
    if (pipes[1].revents != 0) output_.receive();
    if (pipes[2].revents != 0) errors_.receive();
  }

  void send() {
    const SurvivedSignal broken_pipe(SIGPIPE);
    const ssize_t size = ::write(input_.get(), unsent_.data(), unsent_.size());
    if (size > 0) unsent_.remove_prefix(size);
    if (unsent_.empty() || (size < 0 && errno != EAGAIN)) input_.close();
  }

  Command& command_;
  pid_t pid_ = 0;
  std::optional<SteadyClock::time_point> deadline_;
  Outcome outcome_;
  Descriptor input_;
  std::string_view unsent_;
  Inflow output_;
  Inflow errors_;
};

Command::Command(Strings argv) : argv_(std::move(argv)) {
  if (argv_.empty()) fail("No command given");
}

Command::Command(std::initializer_list<std::string_view> argv)
    : Command(Strings(argv.begin(), argv.end())) {}

Command::Command(std::function<int()> body) : body_(std::move(body)) {}

Command::~Command() = default;

Command Command::forked(std::function<int()> body) { return Command(std::move(body)); }

Command& Command::input(std::string_view text) {
  input_ = text;
  return *this;
}

Command& Command::capture_output() { return output_to(nullptr); }

Command& Command::discard_output() {
  output_.kind = Route::discarded;
  return *this;
}

Command& Command::output_to(LineSink sink) {
  output_ = {Route::captured, std::move(sink), {}};
  return *this;
}

Command& Command::output_to_file(std::string_view path) {
  output_ = {Route::file, nullptr, std::string(path)};
  return *this;
}

Command& Command::capture_errors() { return errors_to(nullptr); }

Command& Command::discard_errors() {
  errors_.kind = Route::discarded;
  return *this;
}

Command& Command::errors_to(LineSink sink) {
  errors_ = {Route::captured, std::move(sink), {}};
  return *this;
}

Command& Command::merge_errors() {
  errors_.kind = Route::merged;
  return *this;
}

Command& Command::environment(std::string_view name, std::string_view value) {
  environment_.push_back(concat({name, "=", value}));
  return *this;
}

Command& Command::time_limit(Seconds limit, int signal) {
  limit_ = limit;
  limit_signal_ = signal;
  return *this;
}

Command& Command::read_only() {
  read_only_ = true;
  return *this;
}

Outcome Command::run() { return run_beside(nullptr); }

Outcome Command::run_beside(const std::function<void()>& meanwhile) {
  Child child(*this);
  child.start();
  try {
    if (meanwhile) meanwhile();
  } catch (...) {
    child.wait();
    throw;
  }
  auto outcome = child.wait();
  if (!read_only_) start_new_generation();
  return outcome;
}

Outcome Command::check() {
  auto outcome = run();
  check_exit_status(argv_.empty() ? std::string_view("A process") : argv_[0], outcome.status);
  return outcome;
}

void Command::detach() {
  input("").discard_output().discard_errors();
  // The go-between ends at once, so that init adopts the process and nobody has to wait for it.
  forked([this] {
    ::setsid();
    Child(*this).start();
    return 0;
  })
      .read_only()
      .check();
}

void check_exit_status(std::string_view program, int status) {
  if (status != 0) throw Failure(concat({program, " ended with status ", decimal(status)}), status);
}

std::string query(Strings argv) {
  return Command(std::move(argv)).capture_output().discard_errors().read_only().run().output;
}

bool is_tracing() { return environment_value("QM_DEBUG") == "1"; }

void trace(std::string_view name, const Strings& arguments) {
  print_error(concat({"+ ", name, " ", join(arguments, " ")}));
}

}  // namespace qm
