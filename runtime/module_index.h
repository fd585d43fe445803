// The module cache: an index from each name to the module files that define it, so that a call
// opens only the module it needs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/registry.h"
#include "runtime/text.h"

namespace qm {

constexpr std::string_view QM_SHELL_MODULES_DIR = "/usr/lib/quelmar";
constexpr std::string_view QM_SHELL_MINIMIZED = "/tmp/qm_shell_modules.cache";

/// The modules among the names in their directory, in byte order.
Strings select_module_files(const Strings& names);

std::string module_path(std::string_view module_file);

class ModuleIndex {
 public:
  /// An index of these module files that has no names yet.
  explicit ModuleIndex(Strings module_files);

  /// The cached index, if it is whole, ours, made for exactly these files and not older than they.
  static std::optional<ModuleIndex> load(const Strings& module_files);

  /// Replaces the cache. A failure costs only time, so it passes without a word.
  void store() const;

  void add(std::string_view module_file, const Registry& registry);

  /// The files that define the name: always among those that the index was made for.
  Strings files_defining(Registry::Kind kind, std::string_view name) const;

  Strings names(Registry::Kind kind) const;

 private:
  Strings module_files_;
  /// A line that lists the files, then a line "<kind> <name> <file>" for each name.
  std::string text_;
};

}  // namespace qm
