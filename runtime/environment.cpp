#include "runtime/environment.h"

#include <elf.h>
#include <sys/auxv.h>

#include <cstdlib>

#include "runtime/text.h"

namespace qm {
namespace {

std::string_view installation_root() { return trim_end(environment_value("IPKG_INSTROOT"), "/"); }

std::string& stored_program_path() {
  static std::string path;
  return path;
}

}  // namespace

std::string_view environment_value(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string host_path(std::string_view node_path) {
  return concat({starts_with(node_path, "/") ? installation_root() : "", node_path});
}

void complete_search_path() {
  auto directories = split_words(environment_value("PATH"), ":");
  for (const char* directory : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    directories.push_back(host_path(directory));
  }
  ::setenv("PATH", join(directories, ":").c_str(), 1);
}

const std::string& program_path() { return stored_program_path(); }

void set_program_path(std::string_view host_path) {
  const auto root = installation_root();
  if (starts_with(host_path, concat({root, "/"}))) host_path.remove_prefix(root.size());
  stored_program_path() = host_path;
}

std::string started_path(const char* first_argument) {
  const std::string_view name = first_argument;
  if (name.find('/') != std::string_view::npos) return std::string(name);
  // The kernel keeps the path that it was asked to run, whatever the caller put first.
  const auto* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  return std::string(executed != nullptr ? executed : name);
}

std::string_view program_name() { return base_name(program_path()); }

std::string_view base_name(std::string_view path) { return path.substr(path.rfind('/') + 1); }

std::string_view directory_name(std::string_view path) {
  const auto slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return path.substr(0, slash == 0 ? 1 : slash);
}

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\n\0", 3)) == std::string_view::npos;
}

}  // namespace qm
