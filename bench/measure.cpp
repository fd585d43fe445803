// Times a command in turns with a reference, so that the machine's load weighs on both alike.
// Prints the two medians in microseconds and the command's peak memory in KiB.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

namespace qm {
namespace {

using Clock = std::chrono::steady_clock;
using Microseconds = std::chrono::microseconds;

constexpr int WARM_UP_RUNS = 2;
constexpr const char* USAGE =
    "usage: measure [-r RUNS] [-i INPUT_FILE] [-b SHELL_TEXT_BEFORE_EACH_RUN] [-s STATUS] "
    "COMMAND... --versus REFERENCE...";

struct Command {
  std::vector<const char*> words;
  const char* input = "/dev/null";
  int status = 0;
};

struct Plan {
  Command command;
  Command reference;
  Command preparation;
  int runs = 101;
};

struct Cost {
  Microseconds time;
  long peak_kib;
};

[[noreturn]] void become(Command command) {
  const int input = open(command.input, O_RDONLY | O_CLOEXEC);
  const int output = open("/dev/null", O_WRONLY | O_CLOEXEC);
  command.words.push_back(nullptr);
  if (dup2(input, STDIN_FILENO) >= 0 && dup2(output, STDOUT_FILENO) >= 0) {
    execvp(command.words[0], const_cast<char* const*>(command.words.data()));
  }
  std::perror(input < 0 ? command.input : command.words[0]);
  _exit(127);
}

/// The peak is that of the largest process among the command and those that it waited for.
/// A command that fails is quick for the wrong reason, so it ends the measurement.
Cost run(const Command& command) {
  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child == 0) become(command);
  int status = 0;
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) < 0 || !WIFEXITED(status) ||
      WEXITSTATUS(status) != command.status) {
    throw std::runtime_error(std::string(command.words[0]) + " did not end as expected");
  }
  return {std::chrono::duration_cast<Microseconds>(Clock::now() - start), usage.ru_maxrss};
}

long median(std::vector<Microseconds> times) {
  std::sort(times.begin(), times.end());
  return times[times.size() / 2].count();
}

Plan parse_plan(int count, char** arguments) {
  Plan plan;
  for (int letter = 0; (letter = getopt(count, arguments, "+r:i:b:s:")) != -1;) {
    if (letter == 'r') plan.runs = std::atoi(optarg);
    if (letter == 'i') plan.command.input = optarg;
    if (letter == 'b') plan.preparation.words = {"sh", "-ec", optarg};
    if (letter == 's') plan.command.status = std::atoi(optarg);
    if (letter == '?') throw std::runtime_error(USAGE);
  }
  char** end = arguments + count;
  char** divider = std::find(arguments + optind, end, std::string("--versus"));
  if (plan.runs < 1 || divider == arguments + optind || end - divider < 2) {
    throw std::runtime_error(USAGE);
  }
  plan.command.words.assign(arguments + optind, divider);
  plan.reference.words.assign(divider + 1, end);
  return plan;
}

void measure(const Plan& plan) {
  std::vector<Microseconds> times;
  std::vector<Microseconds> reference_times;
  long peak_kib = 0;
  for (int round = -WARM_UP_RUNS; round < plan.runs; ++round) {
    if (!plan.preparation.words.empty()) run(plan.preparation);
    const Cost cost = run(plan.command);
    const Cost reference_cost = run(plan.reference);
    if (round < 0) continue;
    times.push_back(cost.time);
    reference_times.push_back(reference_cost.time);
    peak_kib = std::max(peak_kib, cost.peak_kib);
  }
  std::printf("%ld %ld %ld\n", median(times), median(reference_times), peak_kib);
}

}  // namespace
}  // namespace qm

int main(int count, char** arguments) try {
  qm::measure(qm::parse_plan(count, arguments));
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "measure: %s\n", error.what());
  return 1;
}
