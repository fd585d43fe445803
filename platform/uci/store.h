// The packages on disk and the staged changes that all programs share.
#pragma once

#include <string>
#include <vector>

#include "platform/uci/package.h"

namespace qm::uci {

/// "package[.section[.option]][=value]", taken apart.
struct Path {
  std::string package;
  std::string section;
  std::string option;
  std::optional<std::string> value;
};

/// Throws unless every part is well formed.
Path parse_path(std::string_view text);

/// "package.section[.option]" of what the change concerns.
std::string path_of(const std::string& package, const Change& change);

/// The names of all packages, sorted.
Words list_packages();

/// All that is left to read from the descriptor.
std::string read_all(int descriptor);

/// An open file; closing it releases its lock.
class File {
 public:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  bool is_open() const { return descriptor_ >= 0; }
  int descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

/// A package with its staged changes applied, read when this is made. The staging file is locked
/// only for each read or write of it, never across them, so programs that edit one package at once
/// lose each other's edits as on a router: their callers must serialise.
class StagedPackage {
 public:
  enum class Access { read, write };

  /// Throws MissingPackage if the package has no file, and a parse error for a malformed one.
  StagedPackage(const std::string& name, Access access);

  Package& content() { return content_; }
  const std::vector<Change>& changes() const { return changes_; }

  /// Applies the change and stages it, unless it changes nothing.
  void stage(const Change& change);

  /// Drops the staged changes of an option, of a section or, with neither, of the package.
  void revert(const std::string& section, const std::string& option);

  /// Empties the staging file, then writes the package with the changes read when this was made
  /// and renames it over the file read then: an edit staged, or a commit made, by another program
  /// since this was made is lost.
  void commit();

 private:
  std::string name_;
  File file_;
  File staging_;
  Package content_;
  std::vector<Change> changes_;
};

}  // namespace qm::uci
