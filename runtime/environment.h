// What a program knows of its surroundings: its variables, its name and the installation root.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// The variable's value; empty when it is not set.
std::string_view environment_value(const char* name);

/// Where a path of the node really lies: below `IPKG_INSTROOT`, which is empty on a running node.
/// All code deals in node paths. Files and programs are mapped by the functions that open and
/// start them, so only a path that is handed to another program as an argument needs this call.
/// A relative path stays as it is.
std::string host_path(std::string_view node_path);

/// Appends the system's program directories to `PATH`, for a program that a daemon starts.
void complete_search_path();

/// The node path by which this program was started: for an entry point, the entry's own.
const std::string& program_path();
void set_program_path(std::string_view host_path);

/// The host path that the kernel started this program from, for the program's first argument. A
/// shell that finds a program on `PATH` passes it only the name.
std::string started_path(const char* first_argument);

/// `program_path()` without its directory.
std::string_view program_name();

/// The part of a path behind its last "/", and the part in front of it ("." without one).
std::string_view base_name(std::string_view path);
std::string_view directory_name(std::string_view path);

/// Whether the name can only mean an entry of the directory that it is appended to.
bool is_plain_file_name(std::string_view name);

}  // namespace qm
