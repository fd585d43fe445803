// The door to the configuration store, the platform's `uci` program.
//
// A package is read once and kept until this process may have changed it, so reading is cheap.
// Reads never fail. Edits are staged for all programs to see, and fail when the store refuses.
// The node's programs stage and commit in turns, since the store loses edits that are staged
// during another program's commit; an edit that stages only what it finds missing looks in its
// turn, so that two programs never both add it, and a read waits for the turn, so that it never
// finds half an edit. The programs count each package's edits, so a read that this process kept
// serves its turn as long as no other program has edited the package since, nor changed its files.
// A text with a control character fails an edit whole, before anything is staged. Paths are
// "<package>.<section>" and "<package>.<section>.<option>".
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/config_package.h"
#include "runtime/text.h"

namespace qm {

/// An option's value, a list's items joined by blanks, or a section's type.
std::optional<std::string> uci_find(std::string_view path);

/// As `uci_find`, with `fallback` for a missing path.
std::string uci_get(std::string_view path, std::string_view fallback = {});

Strings uci_get_list(std::string_view path);
std::optional<std::size_t> uci_get_list_index(std::string_view path, std::string_view item);
bool uci_is_in_list(std::string_view path, std::string_view item);

std::optional<UciSection> uci_section(std::string_view path);

/// The matching sections in the order of the file. An empty type stands for every type.
UciSections uci_sections(std::string_view package, std::string_view type = {},
                         const UciSettings& conditions = {});

/// The matching sections in the byte order of their paths.
UciSections find_all_uci_sections(std::string_view package, std::string_view type,
                                  const UciSettings& conditions = {});

/// The matching section that comes first in the file.
std::optional<UciSection> find_first_uci_section(std::string_view package, std::string_view type,
                                                 const UciSettings& conditions = {});

/// The store's own listing of a package; nothing when there is no such package.
std::optional<std::string> uci_show(std::string_view package);

/// Sets an option, or creates a named section of the type `value`. An empty value deletes.
void uci_set(std::string_view path, std::string_view value);

/// Sets several options of one section in one batch; stages nothing where they are set already.
void uci_set_options(std::string_view section, const UciSettings& settings);

/// Adds an anonymous section and returns its path.
std::string uci_add_section(std::string_view package, std::string_view type,
                            const UciSettings& settings = {});

/// Adds an anonymous section unless one of the type has these settings. Tells whether it did.
bool create_uci_section_if_missing(std::string_view package, std::string_view type,
                                   const UciSettings& settings);

/// The path of the first section of the type with these settings, which is added if need be.
std::string find_or_add_uci_section(std::string_view package, std::string_view type,
                                    const UciSettings& settings = {});

void uci_rename(std::string_view path, std::string_view new_name);

/// A missing path is no error.
void uci_delete(std::string_view path);

/// Appends the item unless the list has it.
void uci_add_list(std::string_view path, std::string_view item);

/// Removes the first such item, if there is one.
void uci_delete_list(std::string_view path, std::string_view item);

/// Makes the list hold the items, each once, in their order. Stages nothing when it holds the same
/// items in any order, because every committed change reloads daemons.
void uci_replace_list(std::string_view path, const Strings& items);

bool uci_has_changes(std::string_view package);

/// Commits without running the change hooks: see `apply_changes`.
void uci_commit(std::string_view package);

/// As `uci_commit`, but a failure, such as a package without a file, passes without a word.
void uci_commit_quietly(std::string_view package);

/// Drops what this process read of the package. Other programs keep theirs: one who writes the
/// package's file writes it with `uci_rewrite_file`.
void uci_forget(std::string_view package);

/// For what the store cannot do: puts what `rewrite` makes of the text of the package's file in its
/// place, in a turn, so that no program of the node goes on to trust what it read before. Tells
/// whether the text changed.
bool uci_rewrite_file(std::string_view package,
                      const std::function<std::string(const std::string&)>& rewrite);

/// Removes the package's file, as `uci_rewrite_file` rewrites it.
void uci_remove_file(std::string_view package);

/// Creates the package `qm-core` and stages its section `settings` where they are missing.
void prepare_qm_uci_settings();

/// Creates the package's file, without which the store refuses every edit.
void uci_create_package(std::string_view package);

}  // namespace qm
