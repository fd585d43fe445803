#include "runtime/module_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>

#include "runtime/clock.h"
#include "runtime/failure.h"
#include "runtime/files.h"

namespace qm {
namespace {

constexpr std::string_view MODULE_SUFFIX = ".so";

/// The cache's last line. It tells a damaged cache, which would hide operations, from a whole one.
std::string seal_of(std::string_view text) {
  return concat({"end ", decimal(std::hash<std::string_view>()(text) % 1000000007), "\n"});
}

bool is_cache_fresh(const Strings& module_files) {
  const auto cache = file_status(QM_SHELL_MINIMIZED);
  if (!cache || !cache->is_regular || cache->owner != ::geteuid()) return false;
  const auto is_later = [&cache](std::string_view path) {
    const auto status = file_status(path);
    return status && epoch_seconds(status->modified) > epoch_seconds(cache->modified);
  };
  return !is_later(QM_SHELL_MODULES_DIR) &&
         std::none_of(module_files.begin(), module_files.end(),
                      [&](const std::string& file) { return is_later(module_path(file)); });
}

std::string line_start(Registry::Kind kind) { return {static_cast<char>(kind), ' '}; }

}  // namespace

Strings select_module_files(const Strings& names) {
  Strings files;
  for (const auto& name : names) {
    if (ends_with(name, MODULE_SUFFIX) && is_regular_file(module_path(name))) files.push_back(name);
  }
  return sorted(std::move(files));
}

std::string module_path(std::string_view module_file) {
  return concat({QM_SHELL_MODULES_DIR, "/", module_file});
}

ModuleIndex::ModuleIndex(Strings module_files)
    : module_files_(std::move(module_files)),
      text_(concat({"modules ", join(module_files_, "/"), "\n"})) {}

std::optional<ModuleIndex> ModuleIndex::load(const Strings& module_files) {
  if (!is_cache_fresh(module_files)) return std::nullopt;
  ModuleIndex index(module_files);
  auto text = read_text(QM_SHELL_MINIMIZED);
  const auto seal = text.rfind("\nend ") + 1;
  const std::string_view view = text;
  if (!starts_with(view, index.text_) || view.substr(seal) != seal_of(view.substr(0, seal))) {
    return std::nullopt;
  }
  text.resize(seal);
  index.text_ = std::move(text);
  return index;
}

void ModuleIndex::store() const {
  const auto draft = concat({QM_SHELL_MINIMIZED, ".", decimal(::getpid())});
  succeeds([&] {
    remove_file(draft);
    const auto file = open_file(draft, O_WRONLY | O_CREAT | O_EXCL);
    if (file && write_all(file.get(), text_ + seal_of(text_))) {
      rename_file(draft, QM_SHELL_MINIMIZED);
    }
  });
  succeeds([&] { remove_file(draft); });
}

void ModuleIndex::add(std::string_view module_file, const Registry& registry) {
  for (const auto& entry : registry.entries()) {
    text_ += concat({line_start(entry.kind), entry.name, " ", module_file, "\n"});
  }
}

Strings ModuleIndex::files_defining(Registry::Kind kind, std::string_view name) const {
  Strings files;
  const auto key = concat({"\n", line_start(kind), name, " "});
  for (auto rest = after(text_, key); !rest.empty(); rest = after(rest, key)) {
    const auto file = before(rest, "\n");
    if (has_item(module_files_, file) && !has_item(files, file)) files.emplace_back(file);
  }
  return files;
}

Strings ModuleIndex::names(Registry::Kind kind) const {
  Strings found;
  const auto start = line_start(kind);
  for (std::string_view rest = text_; !rest.empty();) {
    const auto line = take_line(rest);
    if (starts_with(line, start)) found.emplace_back(nth_word(line, 2));
  }
  return found;
}

}  // namespace qm
