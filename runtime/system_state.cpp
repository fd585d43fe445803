#include "runtime/system_state.h"

#include <sys/utsname.h>

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/process.h"

namespace qm {

std::string get_kernel_version() {
  utsname kernel{};
  ::uname(&kernel);
  return concat({kernel.sysname, " ", kernel.release});
}

std::string get_release_value(std::string_view name) {
  for (const auto& line : read_lines("/etc/openwrt_release")) {
    if (before(line, "=") == name) return std::string(trim(after(line, "="), "'\""));
  }
  return {};
}

std::optional<std::int64_t> get_memory_kilobytes(std::string_view name) {
  for (const auto& line : read_lines("/proc/meminfo")) {
    if (before(line, ":") == name) return parse_integer(nth_word(line, 2));
  }
  return std::nullopt;
}

std::int64_t get_memory_size() {
  const auto kilobytes = get_memory_kilobytes("MemTotal");
  if (!kilobytes) fail("Failed to read /proc/meminfo");
  return *kilobytes / 1024;
}

Strings running_program_paths() {
  Strings paths;
  for (const auto& name : list_directory("/proc")) {
    if (!consists_of(name, DIGITS)) continue;
    const auto command_line = read_text(concat({"/proc/", name, "/cmdline"}));
    if (!command_line.empty()) paths.push_back(command_line.substr(0, command_line.find('\0')));
  }
  return paths;
}

bool is_process_running(std::string_view name) {
  for (const auto& id : list_directory("/proc")) {
    if (!consists_of(id, DIGITS)) continue;
    if (trim(read_text(concat({"/proc/", id, "/comm"}))) == name) return true;
  }
  return false;
}

bool check_pid_file(std::string_view pid_file, std::string_view process_name) {
  if (pid_file.empty()) return false;
  std::string pid;
  for (const char c : read_text(pid_file)) {
    if (c >= '0' && c <= '9') pid += c;
  }
  if (pid.empty()) return false;
  const auto executable = read_link(concat({"/proc/", pid, "/exe"}));
  return executable && base_name(*executable) == process_name;
}

bool system_service_check(std::string_view executable, std::string_view pid_file) {
  // Stopping in test mode only tells whether there is a matching process.
  return is_executable(executable) && Command({"start-stop-daemon", "-q", "-K", "-t", "-p",
                                               host_path(pid_file), "-x", host_path(executable)})
                                          .discard_output()
                                          .discard_errors()
                                          .read_only()
                                          .run()
                                          .ok();
}

}  // namespace qm
