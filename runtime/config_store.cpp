#include "runtime/config_store.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <list>

#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/generation.h"
#include "runtime/process.h"

namespace qm {
namespace {

/// How a package stood when it was read: the node's count of its edits, and its two files, since
/// programs that take no turns, such as the package manager or the operator's `uci`, change them
/// without counting. A commit and the package manager rename a new package file over the old one:
/// its inode tells, where a flash file system that keeps whole seconds, or the package's own time
/// of the file, leaves the same size and time.
struct PackageStamp {
  std::int64_t edits;
  std::optional<FileStatus> file;
  std::optional<FileStatus> staged;
};

bool is_same_file(const std::optional<FileStatus>& one, const std::optional<FileStatus>& other) {
  if (!one || !other) return !one && !other;
  return one->inode == other->inode && one->size == other->size && one->modified == other->modified;
}

bool operator==(const PackageStamp& one, const PackageStamp& other) {
  return one.edits == other.edits && is_same_file(one.file, other.file) &&
         is_same_file(one.staged, other.staged);
}

struct KeptPackage {
  std::string name;
  unsigned generation;
  /// Where the package was read in a turn.
  std::optional<PackageStamp> stamp;
  UciSections sections;
};

/// Held by the node's programs while they stage, commit or read what is staged.
constexpr std::string_view EDIT_LOCK_DIR = "/var/lock/qm-uci";

std::list<KeptPackage>& kept_packages() {
  static std::list<KeptPackage> packages;
  return packages;
}

/// The node's programs count each package's edits beside the lock, so that a read which this
/// process kept is known to be good while the count stands: an edit that finds nothing to do then
/// starts no program. Read and written only in a turn. A count that cannot be had is never equal.
std::string count_path(std::string_view package) { return concat({EDIT_LOCK_DIR, "/", package}); }

/// A count starts afresh where its file is missing, or empty because its writer was killed. It
/// starts at the nanoseconds of the boot clock, above every count before it, which rose by one an
/// edit, and every edit takes far longer: so a read kept from before never matches it again.
std::optional<std::int64_t> edit_count(std::string_view package) {
  if (!is_alphanumeric(package, "_-")) return std::nullopt;
  const auto path = count_path(package);
  if (const auto count = parse_integer(read_text(path))) return count;
  const std::int64_t fresh = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
  if (!succeeds([&] { write_file(path, decimal(fresh)); })) return std::nullopt;
  return fresh;
}

std::string package_file(std::string_view package) { return concat({"/etc/config/", package}); }

/// Only in a turn. A stamp that cannot be had is never equal.
std::optional<PackageStamp> stamp_of(std::string_view package) {
  const auto edits = edit_count(package);
  if (!edits) return std::nullopt;
  return PackageStamp{*edits, file_status(package_file(package)),
                      file_status(concat({"/tmp/.uci/", package}))};
}

/// Valid until the next edit or started program.
const UciSections& read_package(std::string_view name) {
  auto& packages = kept_packages();
  packages.remove_if([](const auto& kept) { return kept.generation != current_generation(); });
  for (const auto& kept : packages) {
    if (kept.name == name) return kept.sections;
  }
  // An edit stages its lines one after the other, and a new section before its options: a read
  // between them would find half an edit and decide from it. A read that cannot wait still reads.
  std::optional<DirectoryLock> turn;
  succeeds([&turn] { turn.emplace(EDIT_LOCK_DIR); });
  const auto stamp = turn ? stamp_of(name) : std::nullopt;
  const auto text =
      is_alphanumeric(name, "_-") ? query({"uci", "-q", "-n", "export", std::string(name)}) : "";
  packages.push_back(
      {std::string(name), current_generation(), stamp, parse_uci_export(name, text)});
  return packages.back().sections;
}

std::string_view package_of(std::string_view path) { return before(path, "."); }

std::string_view option_of(std::string_view path) { return after(after(path, "."), "."); }

const UciSection* section_of(std::string_view path) {
  const auto selector = before(after(path, "."), ".");
  return selector.empty() ? nullptr : select_section(read_package(package_of(path)), selector);
}

/// Programs that stage or commit at once lose each other's edits, without a word: a commit reads
/// the staged changes and empties them in two steps. So the node's own edits take turns, and an
/// edit that decides from a read what to stage decides from one that still holds in its turn: else
/// two programs that both find an item or a section missing both add it. A turn spans only runs of
/// the store, never a hook or a wait for another program, so nothing deadlocks.
class EditTurn {
 public:
  /// What this process read of the package before its turn is out of date once another program
  /// has changed it since.
  explicit EditTurn(std::string_view package)
      : lock_(EDIT_LOCK_DIR), package_(package), stamp_(stamp_of(package)) {
    kept_packages().remove_if([this](const auto& kept) {
      return kept.name == package_ && (!kept.stamp || !stamp_ || !(*kept.stamp == *stamp_));
    });
  }

  /// Before a run that may change the package: a count that cannot be raised fails the edit,
  /// since others would trust what they read before it. What this process read is out of date.
  void count_edit() {
    if (!stamp_) fail(concat({"Cannot count an edit of the configuration ", package_}));
    write_file(count_path(package_), decimal(++stamp_->edits));
    uci_forget(package_);
  }

 private:
  DirectoryLock lock_;
  std::string package_;
  /// As the package stood when the turn began.
  std::optional<PackageStamp> stamp_;
};

/// The store keeps a tab, a carriage return, a line break or DEL in a value, where it would split a
/// list item or a line of each file made from the configuration, and in a batch a line end would
/// start another command. So a text with any control character fails here, before anything is
/// staged; the store itself refuses only the others.
void refuse_control_characters(std::string_view path, std::string_view text) {
  if (has_control_characters(text)) {
    fail(concat(
        {"Cannot change ", printable(path), ": the configuration takes no control character"}));
  }
}

void refuse_control_characters(std::string_view path, const UciSettings& settings) {
  for (const auto& setting : settings) {
    refuse_control_characters(concat({path, ".", setting.option}), setting.option);
    refuse_control_characters(concat({path, ".", setting.option}), setting.value);
  }
}

/// Runs `uci <action> <arguments>`, which changes nothing but the package of `path`.
std::string edit(std::string_view path, Strings argv) {
  for (const auto& argument : argv) refuse_control_characters(path, argument);
  argv.insert(argv.begin(), "uci");
  EditTurn turn(package_of(path));
  turn.count_edit();
  return Command(std::move(argv)).capture_output().read_only().check().output;
}

std::string batch_line(std::string_view action, std::string_view path, std::string_view value) {
  refuse_control_characters(path, path);
  refuse_control_characters(path, value);
  return concat({action, " ", uci_quote(concat({path, "=", value})), "\n"});
}

void edit_in_batch(std::string_view path, std::string_view lines) {
  if (lines.empty()) return;
  EditTurn turn(package_of(path));
  turn.count_edit();
  // A batch goes on after a failed line and ends with status 0: only its errors tell.
  const auto errors =
      Command({"uci", "batch"}).input(lines).capture_errors().read_only().check().errors;
  if (!errors.empty()) fail(concat({"Failed to change ", path, ": ", trim(errors)}));
}

void rewrite_list(std::string_view path, const Strings& items) {
  refuse_control_characters(path, path);
  auto lines = uci_find(path) ? concat({"delete ", uci_quote(path), "\n"}) : "";
  for (const auto& item : items) lines += batch_line("add_list", path, item);
  edit_in_batch(path, lines);
}

bool has_value(const UciSection* section, const UciSetting& setting) {
  if (section == nullptr) return false;
  return setting.value.empty() ? section->find(setting.option) == nullptr
                               : section->matches({setting});
}

/// The batch that gives the section the settings that it lacks.
std::string settings_batch(std::string_view section, const UciSettings& settings) {
  const auto* present = section_of(section);
  std::string lines;
  for (const auto& setting : settings) {
    if (has_value(present, setting)) continue;
    lines += batch_line("set", concat({section, ".", setting.option}), setting.value);
  }
  return lines;
}

/// Runs `stage` when `is_needed`, which reads the package, answers true in this program's turn.
/// The turn drops what this process read before another program's edit, which may have made the
/// work needed again: skipping it then would lose it.
void edit_if_needed(std::string_view package, const std::function<bool()>& is_needed,
                    const std::function<void()>& stage) {
  const EditTurn turn(package);
  if (is_needed()) stage();
}

}  // namespace

std::optional<std::string> uci_find(std::string_view path) {
  const auto* section = section_of(path);
  if (section == nullptr) return std::nullopt;
  const auto option = option_of(path);
  if (option.empty()) return section->type;
  if (section->find(option) == nullptr) return std::nullopt;
  return section->get(option);
}

std::string uci_get(std::string_view path, std::string_view fallback) {
  return uci_find(path).value_or(std::string(fallback));
}

Strings uci_get_list(std::string_view path) { return split_words(uci_get(path)); }

std::optional<std::size_t> uci_get_list_index(std::string_view path, std::string_view item) {
  const auto items = uci_get_list(path);
  const auto found = std::find(items.begin(), items.end(), item);
  if (found == items.end()) return std::nullopt;
  return found - items.begin();
}

bool uci_is_in_list(std::string_view path, std::string_view item) {
  return uci_get_list_index(path, item).has_value();
}

std::optional<UciSection> uci_section(std::string_view path) {
  const auto* section = section_of(path);
  if (section == nullptr) return std::nullopt;
  return *section;
}

UciSections uci_sections(std::string_view package, std::string_view type,
                         const UciSettings& conditions) {
  UciSections found;
  for (const auto& section : read_package(package)) {
    if ((type.empty() || section.type == type) && section.matches(conditions)) {
      found.push_back(section);
    }
  }
  return found;
}

UciSections find_all_uci_sections(std::string_view package, std::string_view type,
                                  const UciSettings& conditions) {
  Strings paths;
  for (const auto& section : uci_sections(package, type, conditions)) paths.push_back(section.path);
  UciSections found;
  for (const auto& path : sorted(paths)) found.push_back(*section_of(path));
  return found;
}

std::optional<UciSection> find_first_uci_section(std::string_view package, std::string_view type,
                                                 const UciSettings& conditions) {
  for (const auto& section : read_package(package)) {
    if (section.type == type && section.matches(conditions)) return section;
  }
  return std::nullopt;
}

std::optional<std::string> uci_show(std::string_view package) {
  auto outcome = Command({"uci", "-q", "show", package}).capture_output().read_only().run();
  if (!outcome.ok()) return std::nullopt;
  return std::move(outcome.output);
}

void uci_set(std::string_view path, std::string_view value) {
  if (value.empty()) return uci_delete(path);
  edit(path, {"set", concat({path, "=", value})});
}

void uci_set_options(std::string_view section, const UciSettings& settings) {
  std::string lines;
  edit_if_needed(
      package_of(section),
      [&] {
        lines = settings_batch(section, settings);
        return !lines.empty();
      },
      [&] { edit_in_batch(section, lines); });
}

std::string uci_add_section(std::string_view package, std::string_view type,
                            const UciSettings& settings) {
  refuse_control_characters(concat({package, ".@", type}), settings);
  // The name that the store gives a new section may change at another program's commit.
  const EditTurn turn(package);
  const auto name = edit(package, {"add", std::string(package), std::string(type)});
  auto path = concat({package, ".", trim(name)});
  if (!settings.empty()) uci_set_options(path, settings);
  return path;
}

bool create_uci_section_if_missing(std::string_view package, std::string_view type,
                                   const UciSettings& settings) {
  bool added = false;
  edit_if_needed(
      package, [&] { return !find_first_uci_section(package, type, settings); },
      [&] {
        uci_add_section(package, type, settings);
        added = true;
      });
  return added;
}

std::string find_or_add_uci_section(std::string_view package, std::string_view type,
                                    const UciSettings& settings) {
  std::string path;
  edit_if_needed(
      package,
      [&] {
        const auto section = find_first_uci_section(package, type, settings);
        if (section) path = section->path;
        return !section;
      },
      [&] { path = uci_add_section(package, type, settings); });
  return path;
}

void uci_rename(std::string_view path, std::string_view new_name) {
  edit(path, {"rename", concat({path, "=", new_name})});
}

void uci_delete(std::string_view path) {
  edit_if_needed(
      package_of(path), [path] { return uci_find(path).has_value(); },
      [path] {
        // A program that takes no turns, such as the operator's, may have deleted it meanwhile.
        if (!succeeds([path] {
              edit(path, {"-q", "delete", std::string(path)});
            }) &&
            uci_find(path)) {
          fail(concat({"Failed to delete ", path}));
        }
      });
}

void uci_add_list(std::string_view path, std::string_view item) {
  edit_if_needed(
      package_of(path), [path, item] { return !uci_is_in_list(path, item); },
      [path, item] {
        edit(path, {"add_list", concat({path, "=", item})});
      });
}

void uci_delete_list(std::string_view path, std::string_view item) {
  // The position is read in the turn: one read before another program's edit may name another item.
  edit_if_needed(
      package_of(path), [path, item] { return uci_is_in_list(path, item); },
      [path, item] {
        auto items = uci_get_list(path);
        const auto position = uci_get_list_index(path, item).value();
        const auto* option = section_of(path)->find(option_of(path));
        if (option != nullptr && option->is_list && option->values == items) {
          edit(path, {"delete", concat({path, "=", decimal(position)})});
          return;
        }
        // Several words in one text, as older configurations have them, have no positions in the
        // store.
        items.erase(items.begin() + position);
        rewrite_list(path, items);
      });
}

void uci_replace_list(std::string_view path, const Strings& items) {
  Strings wanted;
  for (const auto& item : items) {
    if (!has_item(wanted, item)) wanted.push_back(item);
  }
  edit_if_needed(
      package_of(path), [&] { return sorted(wanted) != sorted(uci_get_list(path)); },
      [&] { rewrite_list(path, wanted); });
}

bool uci_has_changes(std::string_view package) {
  return !package.empty() && !query({"uci", "-q", "changes", std::string(package)}).empty();
}

void uci_commit(std::string_view package) { edit(package, {"commit", std::string(package)}); }

void uci_commit_quietly(std::string_view package) {
  succeeds([package] { edit(package, {"-q", "commit", std::string(package)}); });
}

void uci_forget(std::string_view package) {
  kept_packages().remove_if([package](const auto& kept) { return kept.name == package; });
}

void prepare_qm_uci_settings() {
  uci_create_package("qm-core");
  edit_if_needed(
      "qm-core",
      [] {
        const auto settings = uci_section("qm-core.settings");
        return !settings || settings->options.empty();
      },
      [] { uci_set("qm-core.settings", "settings"); });
}

bool uci_rewrite_file(std::string_view package,
                      const std::function<std::string(const std::string&)>& rewrite) {
  EditTurn turn(package);
  const auto path = package_file(package);
  const auto text = read_text(path);
  const auto rewritten = rewrite(text);
  if (rewritten == text) return false;
  turn.count_edit();
  replace_file(path, rewritten);
  return true;
}

void uci_remove_file(std::string_view package) {
  const auto path = package_file(package);
  if (!file_exists(path)) return;
  EditTurn turn(package);
  turn.count_edit();
  remove_file(path);
}

void uci_create_package(std::string_view package) {
  const auto path = package_file(package);
  if (file_exists(path)) return;
  // Staged changes that outlived the file show again with it.
  EditTurn turn(package);
  turn.count_edit();
  make_directories("/etc/config");
  touch_file(path);
}

}  // namespace qm
