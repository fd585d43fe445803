// What the system tells about its version, its memory and its processes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The kernel's name and release, such as "Linux 4.14.221".
std::string get_kernel_version();

/// A setting of the platform's release file, such as "DISTRIB_ID"; empty when it is missing.
std::string get_release_value(std::string_view name);

/// The number of a line of /proc/meminfo, such as "MemTotal", in kilobytes.
std::optional<std::int64_t> get_memory_kilobytes(std::string_view name);

/// The total memory in whole megabytes.
std::int64_t get_memory_size();

/// The program path, the first word of the command line, of every process.
Strings running_program_paths();

/// Whether the kernel knows a process by this name.
bool is_process_running(std::string_view name);

/// Whether the digits in the file name a process whose executable has this file name.
bool check_pid_file(std::string_view pid_file, std::string_view process_name);

/// Whether the platform's service check finds the PID file's process running the executable.
bool system_service_check(std::string_view executable, std::string_view pid_file);

}  // namespace qm
