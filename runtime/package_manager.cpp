#include "runtime/package_manager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/descriptor.h"
#include "runtime/failure.h"

namespace qm {
namespace {

/// How the package manager ends when another run holds its lock. The status alone says less: it
/// ends so after most failures.
constexpr int BUSY_STATUS = 255;
constexpr std::string_view BUSY_MESSAGE = "Could not lock /var/lock/opkg.lock";

/// Each try costs a process start, and an installation takes minutes rather than seconds.
constexpr Seconds PAUSE_BETWEEN_TRIES{2};

bool is_busy(const Outcome& outcome) {
  return outcome.status == BUSY_STATUS && contains(outcome.errors, BUSY_MESSAGE);
}

/// A run that changes packages tries once: a second installation beside a running one is refused,
/// and the refusal shows in the log. A query waits, so that what it reports is whole.
bool changes_packages(const Strings& arguments) {
  const auto action = std::find_if(arguments.begin(), arguments.end(), [](const auto& word) {
    return is_in_list(word, "install remove upgrade update list list-installed info status");
  });
  return action != arguments.end() && is_in_list(*action, "install remove upgrade update");
}

Strings opkg_command(const Strings& arguments) {
  Strings argv{"opkg"};
  append(argv, arguments);
  return argv;
}

/// Tries again while another run holds the lock, until the patience is spent. It counts its pauses
/// rather than read the clock, which jumps when the node learns the time.
Outcome wait_for_package_manager(const std::function<Outcome()>& attempt) {
  for (Seconds waited{0};; waited += PAUSE_BETWEEN_TRIES) {
    auto outcome = attempt();
    if (!is_busy(outcome)) return outcome;
    if (waited >= PACKAGE_MANAGER_PATIENCE) {
      fail(concat({"The package manager stayed busy for ",
                   decimal(PACKAGE_MANAGER_PATIENCE.count()), " seconds: ", trim(outcome.errors)}));
    }
    sleep_for(PAUSE_BETWEEN_TRIES);
  }
}

/// The lines without the word that the lock is taken, which goes to `busy`: the next try may well
/// succeed.
std::string without_busy_message(std::string_view lines, std::string& busy) {
  std::string rest;
  while (!lines.empty()) {
    // With its line end, if it has one: the last output may end without.
    const auto end = lines.find('\n');
    const auto line = lines.substr(0, end == std::string_view::npos ? lines.size() : end + 1);
    lines.remove_prefix(line.size());
    (contains(line, BUSY_MESSAGE) ? busy : rest).append(line);
  }
  return rest;
}

/// Where output and errors go to one place, their order counts, and only one stream keeps it.
bool are_errors_with_output() {
  struct stat output {};
  struct stat errors {};
  return ::fstat(STDOUT_FILENO, &output) == 0 && ::fstat(STDERR_FILENO, &errors) == 0 &&
         output.st_dev == errors.st_dev && output.st_ino == errors.st_ino;
}

}  // namespace

std::string query_package_manager(const Strings& arguments) {
  return wait_for_package_manager([&arguments] {
           return Command(opkg_command(arguments))
               .capture_output()
               .capture_errors()
               .read_only()
               .run();
         })
      .output;
}

int run_package_manager(const Strings& arguments, const PackageManagerSurroundings& surroundings,
                        const LineSink& output) {
  const bool merged = are_errors_with_output();
  const bool waits = !changes_packages(arguments);
  const LineSink forward = output ? output : LineSink(print);
  const auto attempt = [&] {
    // The word that the lock is taken is kept back only from a run that will try again.
    std::string busy;
    const auto shown = [&busy, waits](std::string_view lines) {
      return waits ? without_busy_message(lines, busy) : std::string(lines);
    };
    Command command(opkg_command(arguments));
    if (merged) {
      command.merge_errors().output_to([&](std::string_view lines) {
        const auto rest = shown(lines);
        if (!rest.empty()) forward(rest);
      });
    } else {
      command.errors_to([&shown](std::string_view lines) {
        if (!write_all(STDERR_FILENO, shown(lines))) fail_with_errno("write", "the errors");
      });
      if (output) command.output_to(output);
    }
    auto outcome = command.run();
    outcome.errors = busy;
    return outcome;
  };
  const auto surrounded = [&] {
    if (!surroundings) return attempt();
    Outcome outcome;
    surroundings([&] { outcome = attempt(); });
    return outcome;
  };
  return (waits ? wait_for_package_manager(surrounded) : surrounded()).status;
}

}  // namespace qm
