/*
 * Builds a small node under a scratch directory, points the environment at it, and runs programs
 * there. The constructor saves the outer environment, sets the variables, and then fills the root
 * from staged packages and generated scripts. Child processes leave their traces in files under
 * /records and /findings, which the accessors read back. The destructor turns findings into test
 * failures before it restores the environment and deletes the root.
 */
#include "tests/support/node_test.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "runtime/generation.h"
#include "runtime/optional_modules.h"
#include "runtime/task_queue.h"
#include "tests/support/fake_clock.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view HOOKS_DIR = "/usr/lib/quelmar/hooks.d";
constexpr std::uintmax_t LARGE_FILE_BYTES = 16384;
constexpr Minutes PATIENCE{2};

// The tag loses its process id: `logger -t qm[12] hello` yields "qm: hello". Without a message the
// script logs its input, one entry for each line.
constexpr std::string_view LOGGER = R"(tag=root
if [ "$1" = -t ]; then tag=${2%%\[*}; shift 2; fi
if [ $# -gt 0 ]; then printf '%s: %s\n' "$tag" "$*"
else while IFS= read -r line; do printf '%s: %s\n' "$tag" "$line"; done
fi >>"$IPKG_INSTROOT/records/log")";

fs::path staged(std::string_view component, std::string_view path = "") {
  return concat({QM_STAGE_DIR, "/", component, path});
}

/// Programs and libraries are only linked: they are large, and no test writes to them.
void copy_to_node(const fs::path& source, const std::string& path) {
  // Looks at the link itself, so a link to a directory is copied as a link and not walked through.
  if (fs::is_directory(fs::symlink_status(source))) {
    make_directories(path);
    for (const auto& entry : fs::directory_iterator(source)) {
      const auto below = concat({trim_end(path, "/"), "/", entry.path().filename().string()});
      // Compares children only. A walk from "/" leaves the hooks out, while install_hooks() passes
      // HOOKS_DIR itself as the path and gets its content.
      if (below != HOOKS_DIR) copy_to_node(entry.path(), below);
    }
    return;
  }
  make_directories(directory_name(path));
  // Neither a hard link nor a plain copy can be made over an existing file.
  remove_file(path);
  // The link test comes first because file_size() follows links and fails on a dangling one. A
  // file of exactly 16384 bytes is still copied. Hard links cannot cross file systems, so the
  // scratch directory has to share one with the stage.
  if (!fs::is_symlink(source) && fs::file_size(source) > LARGE_FILE_BYTES) {
    fs::create_hard_link(source, host_path(path));
  } else {
    fs::copy(source, host_path(path), fs::copy_options::copy_symlinks);
  }
}

}  // namespace

NodeTest::NodeTest() : root_(QM_SCRATCH_DIR "/XXXXXX") {
  // Has to come before the first set_environment(), as the destructor restores exactly this list.
  for (char** setting = environ; *setting != nullptr; ++setting) {
    outer_environment_.emplace_back(*setting);
  }
  fs::create_directories(QM_SCRATCH_DIR);
  if (::mkdtemp(root_.data()) == nullptr) throw std::runtime_error("no scratch root");
  set_environment("IPKG_INSTROOT", root_);
  set_environment(
      "PATH", concat({root_, "/usr/sbin:", root_, "/usr/bin:", root_, "/sbin:", root_, "/bin"}));
  set_environment("TZ", "UTC");
  set_environment("LD_PRELOAD", QM_FAKE_CLOCK);
  set_environment("FAKE_CLOCK_SLEEP_LOG", host_path("/records/sleeps"));
  // A sanitizer's finding counts even in a process whose status nobody looks at.
  const auto reporting = concat({"exitcode=99:log_path=", host_path("/findings/report")});
  // The search for leaks would triple the cost of these short runs; the test's own process has it.
  set_environment("ASAN_OPTIONS", reporting + ":verify_asan_link_order=0:detect_leaks=0");
  set_environment("UBSAN_OPTIONS", reporting);
  // The slept seconds are counted per process, so an earlier test in this process would otherwise
  // leave its clock moved.
  reset_fake_clock();

  for (const char* directory : {"/bin", "/etc/config", "/findings", "/records", "/tmp/run"}) {
    make_directories(directory);
  }
  // The target is relative and so stays inside the root; "/tmp" would lead to the machine's own
  // directory.
  fs::create_directory_symlink("tmp", host_path("/var"));
  use_host_programs({"sh", "cat", "cp", "grep", "mkdir", "rm", "sed", "touch"});
  copy_to_node(QM_QUICK_UCI, "/sbin/uci");
  put_script("/usr/bin/logger", LOGGER);
  put_script(concat({HOOKS_DIR, "/000-record"}), R"(echo "$1" >>"$IPKG_INSTROOT/records/applied")");
  set_uptime(Minutes(60));
  install("qm-core");
}

NodeTest::~NodeTest() {
  // Reports and log are read by node path, so this must happen while the node's environment is
  // still set.
  for (const auto& report : find_files("/findings")) ADD_FAILURE() << read_text(report);
  if (HasFailure()) std::cerr << "The node's log:\n" << join_lines(log());
  ::clearenv();
  for (const auto& setting : outer_environment_) {
    set_environment(std::string(before(setting, "=")).c_str(), after(setting, "="));
  }
  // With an error code, remove_all() does not throw from the destructor when a detached process
  // still writes into the root.
  std::error_code still_in_use;
  fs::remove_all(root_, still_in_use);
}

void NodeTest::install(std::string_view package) {
  copy_to_node(staged(package), "/");
  installed_.emplace_back(package);
  put(PACKAGE_STATUS_FILE, concat({read_text(PACKAGE_STATUS_FILE), "Package: ", package,
                                   "\nStatus: install user installed\n\n"}));
}

void NodeTest::install_hooks() {
  for (const auto& package : installed_) {
    const auto hooks = staged(package, HOOKS_DIR);
    if (fs::exists(hooks)) copy_to_node(hooks, std::string(HOOKS_DIR));
  }
}

void NodeTest::install_from_platform(std::string_view path) {
  copy_to_node(staged("platform", path), std::string(path));
  // put() does this for itself, but copy_to_node() does not.
  start_new_generation();
}

void NodeTest::use_host_programs(const Strings& names) {
  for (const auto& name : names) {
    const auto program = concat({"/usr/bin/", name});
    // Creating a link to a missing program would succeed, and the test would fail much later with
    // a less clear message.
    if (!fs::exists(program)) throw std::runtime_error("not installed: " + program);
    remove_file("/bin/" + name);
    fs::create_symlink(program, host_path("/bin/" + name));
  }
}

void NodeTest::put(std::string_view path, std::string_view content) {
  make_directories(directory_name(path));
  // The old file may be a hard link to the stage or a symlink. Taking it away first keeps the
  // write from reaching the file behind it.
  remove_file(path);
  write_file(path, content);
  start_new_generation();
}

void NodeTest::put_script(std::string_view path, std::string_view body) {
  put(path, concat({"#!/bin/sh\n", body, "\n"}));
  set_permissions(path, 0755);
}

// The call is noted before the body runs, so a body that exits early still leaves its line. The
// expansion adds a space only if there are arguments: "curl" alone, or "curl -V".
void NodeTest::stand_in(std::string_view program, std::string_view body) {
  put_script(concat({starts_with(program, "/") ? "" : "/usr/sbin/", program}),
             concat({"printf '%s\\n' \"", program,
                     "${1+ }$*\" >>\"$IPKG_INSTROOT/records/calls\"\n", body}));
}

// Each call adds one "x" to the file and compares its length with `tries`. With 2, the lengths 1
// and 2 exit with 255 and the third call goes on. The file has no newline, so `read` reports
// failure although it fills `count`; hence the "|| :". clear_records() deletes the file and starts
// the count again.
std::string NodeTest::busy_package_manager(int tries) {
  return concat({R"(tries="$IPKG_INSTROOT/records/opkg-tries"
    printf x >>"$tries"
    read -r count <"$tries" || :
    if [ ${#count} -le )",
                 decimal(tries), R"( ]; then
      echo 'opkg_conf_load: Could not lock /var/lock/opkg.lock: Resource temporarily unavailable' >&2
      exit 255
    fi
)"});
}

Outcome NodeTest::call(const Strings& arguments, std::string_view input) {
  Strings argv{"/usr/bin/qm-function"};
  append(argv, arguments);
  return run(argv, input);
}

std::string NodeTest::output_of(const Strings& arguments, std::string_view input) {
  const auto outcome = call(arguments, input);
  EXPECT_EQ(outcome.status, 0) << join(arguments, " ") << "\n" << outcome.errors;
  return outcome.output;
}

// Status 0 means yes and 1 means no; anything higher fails the test. The error text is checked
// too, because a broken function can also end with 1 and would pass for a no.
bool NodeTest::answer_of(const Strings& arguments, std::string_view input) {
  const auto outcome = call(arguments, input);
  EXPECT_TRUE(outcome.status <= 1 && !contains(outcome.errors, "ERROR [trapped]") &&
              !contains(outcome.errors, "is not a function"))
      << join(arguments, " ") << "\n"
      << outcome.errors;
  return outcome.ok();
}

Outcome NodeTest::run(const Strings& argv, std::string_view input) {
  auto outcome = Command(argv).input(input).capture_output().capture_errors().run();
  EXPECT_THAT(outcome.errors, Not(HasSubstr("runtime error:")));
  return outcome;
}

Strings NodeTest::log() { return read_lines("/records/log"); }

Strings NodeTest::calls() { return read_lines("/records/calls"); }

Strings NodeTest::applied() { return read_lines("/records/applied"); }

Strings NodeTest::sleeps() { return read_lines("/records/sleeps"); }

Strings NodeTest::pending_tasks() {
  Strings texts;
  for (const auto& path : find_files(SCHEDULING_DIR)) {
    // Files with a dot in their name are not counted as pending tasks.
    if (!contains(base_name(path), ".")) texts.emplace_back(trim_end(read_text(path), "\n"));
  }
  return sorted(texts);
}

void NodeTest::clear_records() {
  for (const auto& path : find_files("/records")) remove_file(path);
}

void NodeTest::eventually(const std::function<bool()>& condition) {
  // The fake clock passes the steady clock through to the kernel, so this limit is real time. The
  // short sleep below is real as well, as only sleep() is replaced.
  const auto deadline = std::chrono::steady_clock::now() + PATIENCE;
  while (!condition()) {
    // FAIL() leaves this function only; the calling test goes on to its next line.
    if (std::chrono::steady_clock::now() > deadline) FAIL() << "waited in vain";
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    start_new_generation();
  }
}

void NodeTest::set_uptime(Seconds uptime) {
  put("/proc/uptime", decimal(uptime.count()) + ".42 17.00\n");
}

// Replaces an earlier shift instead of adding to it. Sleeps of the process come on top.
void NodeTest::shift_clock(Seconds shift) {
  set_environment("FAKE_CLOCK_SHIFT_SECONDS", decimal(shift.count()));
}

void NodeTest::set_modified(std::string_view path, WallTime time) {
  const timespec stamp{epoch_seconds(time).count(), 0};
  const timespec stamps[] = {stamp, stamp};
  ASSERT_EQ(::utimensat(AT_FDCWD, host_path(path).c_str(), stamps, 0), 0) << path;
}

void NodeTest::set_environment(const char* name, std::string_view value) {
  ::setenv(name, std::string(value).c_str(), 1);
}

}  // namespace qm
