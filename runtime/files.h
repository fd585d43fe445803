// The door to the file system. All paths are node paths; writers throw a `Failure`.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/descriptor.h"
#include "runtime/text.h"

namespace qm {

using FileTime = std::chrono::system_clock::time_point;

constexpr mode_t OWNER_ONLY = 0600;

struct FileStatus {
  bool is_regular;
  bool is_directory;
  mode_t permissions;
  uid_t owner;
  std::int64_t size;
  FileTime modified;
  /// Another whenever a file is renamed over the path, though its size and time may be alike.
  ino_t inode;
};

/// Follows links; nothing for a missing file or a dangling link.
std::optional<FileStatus> file_status(std::string_view path);
bool file_exists(std::string_view path);
bool is_regular_file(std::string_view path);
bool is_directory(std::string_view path);

/// Whether the path leads to a regular file that may be run.
bool is_executable(std::string_view path);

std::optional<std::int64_t> get_filesize(std::string_view path);

/// The target of a symbolic link; nothing for any other file.
std::optional<std::string> read_link(std::string_view path);

/// The names in a directory, in the kernel's order; none when it is missing.
Strings list_directory(std::string_view path);

/// The paths of the regular files in a directory and below it, in byte order. Follows no link.
Strings find_files(std::string_view directory);

/// `open(2)`; the descriptor is closed when another program is started, and unset on an error.
Descriptor open_file(std::string_view path, int flags, mode_t permissions = 0644);

/// Nothing when the file cannot be read.
std::optional<std::string> read_file(std::string_view path);

/// A file that cannot be read counts as empty.
std::string read_text(std::string_view path);
Strings read_lines(std::string_view path);

/// Writes in place.
void write_file(std::string_view path, std::string_view content);

/// Appends with a single write, so that the lines of several programs do not mix.
void append_to_file(std::string_view path, std::string_view content);

/// Writes beside the file and renames, so that a reader, a kill or a power cut meets the old or
/// the new content. Without `permissions` the file keeps its own. A leftover of a killed writer has
/// a name that begins with "." and is removed by the next one. Creates the directory when it is
/// missing.
void replace_file(std::string_view path, std::string_view content,
                  std::optional<mode_t> permissions = {}, std::optional<FileTime> modified = {});

/// Writes the text, ending in exactly one line end, in place unless the file holds just that.
/// Creates the directory when it is missing. Tells whether it wrote; a failure has status 2.
bool update_file_if_changed(std::string_view path, std::string_view content);

/// Puts `new_line` in the place of the first line that matches the basic regular expression, or at
/// the end, and drops all further matches. An empty `new_line` only drops.
void line_in_file(std::string_view path, const std::string& pattern, std::string_view new_line);

/// Creates the file when it is missing and sets its modification time to now.
void touch_file(std::string_view path);

void make_directories(std::string_view path);
void create_link(std::string_view path, std::string_view target);
void rename_file(std::string_view from, std::string_view to);
void set_permissions(std::string_view path, mode_t permissions);

/// A missing file is no error.
void remove_file(std::string_view path);

/// Removes a file, or a directory with its content. Follows no link; a missing path is no error.
void remove_tree(std::string_view path);

void change_directory(std::string_view path);
void flush_file_systems();

/// A new file (mode 600) or directory (mode 700) that is removed again with this object. Its path
/// is the prefix followed by six random characters.
class TemporaryPath {
 public:
  enum Kind { file, directory };

  explicit TemporaryPath(std::string_view prefix, Kind kind = file);
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;
  ~TemporaryPath();

  const std::string& path() const { return path_; }

  /// Gets the content onto the disk and renames it to `target`, on the same file system.
  void move_to(std::string_view target);

 private:
  std::string path_;
};

/// Keeps all other holders of this directory's lock waiting while the object lives. The kernel
/// releases it when the process dies, and it leaves no file. A process may hold it several times.
/// A program that it waits for must not ask for it. Creates the directory when it is missing.
class DirectoryLock {
 public:
  explicit DirectoryLock(std::string_view directory);
  DirectoryLock(const DirectoryLock&) = delete;
  DirectoryLock& operator=(const DirectoryLock&) = delete;
  ~DirectoryLock();

 private:
  Descriptor descriptor_;
};

}  // namespace qm
