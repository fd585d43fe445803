// The fixture of the tests outside the lab: a scratch root that holds the package qm-core.
//
// While it lives, node paths lead into that root, for the test itself (runtime/files.h,
// runtime/config_store.h) and for all that it starts. PATH holds the root's own directories only,
// with the real `uci`, a `logger` that writes to `log()`, and a few harmless tools; every other
// program has to be a `stand_in`. Nothing sleeps: see fake_clock.h.
#pragma once

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "runtime/clock.h"
#include "runtime/config_store.h"
#include "runtime/environment.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/text.h"

namespace qm {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

class NodeTest : public ::testing::Test {
 protected:
  NodeTest();
  ~NodeTest() override;

  /// Adds a package's files and marks it as installed. Its change hooks are left out.
  void install(std::string_view package);

  /// Adds the change hooks of the installed packages.
  void install_hooks();

  /// Adds one file of the platform's stand-ins, such as a default configuration.
  static void install_from_platform(std::string_view path);

  /// Puts programs of this machine on the node's PATH.
  static void use_host_programs(const Strings& names);

  /// Writes a file, and creates its directory.
  static void put(std::string_view path, std::string_view content);

  /// Writes an executable shell script.
  static void put_script(std::string_view path, std::string_view body);

  /// A program, by name or node path, that notes its call in `calls()` and then runs the shell
  /// text.
  static void stand_in(std::string_view program, std::string_view body = "");

  /// Shell text for the head of a stand-in `opkg`: its first `tries` calls find the lock taken, as
  /// while another run of the package manager holds it; the calls after those go on.
  static std::string busy_package_manager(int tries);

  /// Runs `qm-function` with these arguments.
  static Outcome call(const Strings& arguments, std::string_view input = "");

  /// The output of a `call` that must succeed.
  static std::string output_of(const Strings& arguments, std::string_view input = "");

  /// The answer of a `call` that must not fail.
  static bool answer_of(const Strings& arguments, std::string_view input = "");

  /// Runs an entry point or another program of the node.
  static Outcome run(const Strings& argv, std::string_view input = "");

  /// The system log, as "<tag>: <message>" without process ids.
  static Strings log();

  /// The calls of stand-ins, as "<program> <arguments>".
  static Strings calls();

  /// The packages that the change hooks were run with.
  static Strings applied();

  /// The texts of the pending tasks, in byte order.
  static Strings pending_tasks();

  /// The seconds of every sleep.
  static Strings sleeps();

  /// Empties `log()`, `calls()`, `applied()` and `sleeps()`.
  static void clear_records();

  /// Waits for the work of a detached process, and fails the test if it never shows.
  static void eventually(const std::function<bool()>& condition);

  /// The uptime stands still; it begins at one hour.
  static void set_uptime(Seconds uptime);
  static void shift_clock(Seconds shift);
  static void set_modified(std::string_view path, WallTime time);

  static void set_environment(const char* name, std::string_view value);

 private:
  std::string root_;
  Strings installed_;
  Strings outer_environment_;
};

}  // namespace qm
