#include "runtime/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/pattern.h"

namespace qm {
namespace {

using std::chrono::duration_cast;
using std::chrono::nanoseconds;
using std::chrono::seconds;

/// Status 1 of `update_file_if_changed` says that the file has the wanted content.
constexpr int NOT_WRITTEN_STATUS = 2;

/// The file's type bits, without following a link; 0 when it is missing.
mode_t own_type(std::string_view path) {
  struct stat status {};
  return ::lstat(host_path(path).c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

void write_with(int flags, std::string_view path, std::string_view content) {
  const auto file = open_file(path, O_WRONLY | O_CREAT | flags);
  if (!file || !write_all(file.get(), content)) fail_with_errno("write", path);
}

bool set_modified(const Descriptor& file, FileTime time) {
  const auto whole = duration_cast<seconds>(time.time_since_epoch());
  timespec stamp{};
  stamp.tv_sec = static_cast<time_t>(whole.count());
  stamp.tv_nsec = static_cast<long>(nanoseconds(time.time_since_epoch() - whole).count());
  const timespec stamps[] = {stamp, stamp};
  return ::futimens(file.get(), stamps) == 0;
}

void wait_for_lock(const Descriptor& file, std::string_view path) {
  while (::flock(file.get(), LOCK_EX) != 0) {
    if (errno != EINTR) fail_with_errno("lock", path);
  }
}

bool still_lies_at(const Descriptor& file, std::string_view path) {
  struct stat opened {};
  struct stat named {};
  return ::fstat(file.get(), &opened) == 0 && ::lstat(host_path(path).c_str(), &named) == 0 &&
         opened.st_ino == named.st_ino;
}

/// A new, locked file that nobody else writes to; unset on an error. Waits for the writer of an
/// earlier draft, and removes what a dead one has left.
Descriptor claim_draft(std::string_view path) {
  for (;;) {
    auto file = open_file(path, O_WRONLY | O_CREAT | O_EXCL, OWNER_ONLY);
    const bool is_ours = static_cast<bool>(file);
    if (!is_ours && errno != EEXIST) return file;
    if (!is_ours) file = open_file(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (file) wait_for_lock(file, path);
    const bool is_gone = file ? !still_lies_at(file, path) : errno == ENOENT;
    if (is_gone) continue;
    if (is_ours) return file;
    remove_file(path);
  }
}

/// The directories whose lock this process holds, innermost last.
Strings& locked_directories() {
  static Strings directories;
  return directories;
}

}  // namespace

std::optional<FileStatus> file_status(std::string_view path) {
  struct stat status {};
  if (::stat(host_path(path).c_str(), &status) != 0) return std::nullopt;
  const FileTime modified(seconds(status.st_mtim.tv_sec) + nanoseconds(status.st_mtim.tv_nsec));
  return FileStatus{S_ISREG(status.st_mode),
                    S_ISDIR(status.st_mode),
                    status.st_mode & 07777,
                    status.st_uid,
                    status.st_size,
                    modified,
                    status.st_ino};
}

bool file_exists(std::string_view path) { return file_status(path).has_value(); }

bool is_regular_file(std::string_view path) {
  const auto status = file_status(path);
  return status && status->is_regular;
}

bool is_directory(std::string_view path) {
  const auto status = file_status(path);
  return status && status->is_directory;
}

bool is_executable(std::string_view path) {
  const auto status = file_status(path);
  return status && status->is_regular && (status->permissions & 0111) != 0;
}

std::optional<std::int64_t> get_filesize(std::string_view path) {
  const auto status = file_status(path);
  if (!status) return std::nullopt;
  return status->size;
}

std::optional<std::string> read_link(std::string_view path) {
  char target[PATH_MAX];
  const ssize_t size = ::readlink(host_path(path).c_str(), target, sizeof target);
  if (size < 0) return std::nullopt;
  return std::string(target, size);
}

Strings list_directory(std::string_view path) {
  Strings names;
  const std::unique_ptr<DIR, int (*)(DIR*)> directory(::opendir(host_path(path).c_str()),
                                                      ::closedir);
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

Strings find_files(std::string_view directory) {
  Strings paths;
  for (const auto& name : list_directory(directory)) {
    const auto path = concat({directory, "/", name});
    const mode_t type = own_type(path);
    if (type == S_IFREG) paths.push_back(path);
    if (type == S_IFDIR) append(paths, find_files(path));
  }
  return sorted(std::move(paths));
}

Descriptor open_file(std::string_view path, int flags, mode_t permissions) {
  return Descriptor(::open(host_path(path).c_str(), flags | O_CLOEXEC, permissions));
}

std::optional<std::string> read_file(std::string_view path) {
  const auto file = open_file(path, O_RDONLY);
  if (!file) return std::nullopt;
  return read_all(file.get());
}

std::string read_text(std::string_view path) { return read_file(path).value_or(""); }

Strings read_lines(std::string_view path) { return split_lines(read_text(path)); }

void write_file(std::string_view path, std::string_view content) {
  write_with(O_TRUNC, path, content);
}

void append_to_file(std::string_view path, std::string_view content) {
  write_with(O_APPEND, path, content);
}

void replace_file(std::string_view path, std::string_view content,
                  std::optional<mode_t> permissions, std::optional<FileTime> modified) {
  make_directories(directory_name(path));
  if (!permissions) {
    const auto status = file_status(path);
    permissions = status ? status->permissions : 0644;
  }
  const auto draft = concat({directory_name(path), "/.", base_name(path), ".new"});
  const auto file = claim_draft(draft);
  if (!file) fail_with_errno("write", path);
  if (!write_all(file.get(), content) || ::fchmod(file.get(), *permissions) != 0 ||
      (modified && !set_modified(file, *modified)) || ::fsync(file.get()) != 0 ||
      ::rename(host_path(draft).c_str(), host_path(path).c_str()) != 0) {
    const int reason = errno;
    ::unlink(host_path(draft).c_str());
    errno = reason;
    fail_with_errno("write", path);
  }
}

bool update_file_if_changed(std::string_view path, std::string_view content) {
  const auto wanted = concat({trim_end(content, "\n"), "\n"});
  if (read_file(path) == wanted) return false;
  try {
    make_directories(directory_name(path));
    write_file(path, wanted);
  } catch (const Failure& failure) {
    throw Failure(failure.what(), NOT_WRITTEN_STATUS);
  }
  return true;
}

void line_in_file(std::string_view path, const std::string& pattern, std::string_view new_line) {
  const Pattern expression(pattern, Pattern::basic);
  Strings lines;
  bool placed = new_line.empty();
  for (const auto& raw_line : read_lines(path)) {
    const std::string line(trim(raw_line, BLANKS));
    if (!expression.occurs_in(line)) {
      lines.push_back(line);
    } else if (!std::exchange(placed, true)) {
      lines.emplace_back(new_line);
    }
  }
  if (!placed) lines.emplace_back(new_line);
  update_file_if_changed(path, join_lines(lines));
}

void touch_file(std::string_view path) {
  const auto file = open_file(path, O_WRONLY | O_CREAT);
  if (!file || ::futimens(file.get(), nullptr) != 0) fail_with_errno("write", path);
}

void make_directories(std::string_view path) {
  if (is_directory(path)) return;
  if (directory_name(path) != path) make_directories(directory_name(path));
  if (::mkdir(host_path(path).c_str(), 0755) != 0 && errno != EEXIST) {
    fail_with_errno("create", path);
  }
}

void create_link(std::string_view path, std::string_view target) {
  if (::symlink(host_path(target).c_str(), host_path(path).c_str()) != 0) {
    fail_with_errno("create", path);
  }
}

void rename_file(std::string_view from, std::string_view to) {
  if (::rename(host_path(from).c_str(), host_path(to).c_str()) != 0) fail_with_errno("move", from);
}

void set_permissions(std::string_view path, mode_t permissions) {
  if (::chmod(host_path(path).c_str(), permissions) != 0) fail_with_errno("change", path);
}

void remove_file(std::string_view path) {
  if (::unlink(host_path(path).c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    fail_with_errno("remove", path);
  }
}

void remove_tree(std::string_view path) {
  if (own_type(path) != S_IFDIR) return remove_file(path);
  for (const auto& name : list_directory(path)) remove_tree(concat({path, "/", name}));
  if (::rmdir(host_path(path).c_str()) != 0) fail_with_errno("remove", path);
}

void change_directory(std::string_view path) {
  if (::chdir(host_path(path).c_str()) != 0) fail_with_errno("enter", path);
}

void flush_file_systems() { ::sync(); }

TemporaryPath::TemporaryPath(std::string_view prefix, Kind kind) {
  constexpr std::string_view random_part = "XXXXXX";
  auto name = concat({host_path(prefix), random_part});
  const bool created = kind == directory ? ::mkdtemp(name.data()) != nullptr
                                         : static_cast<bool>(Descriptor(::mkstemp(name.data())));
  if (!created) fail_with_errno("create", concat({prefix, random_part}));
  path_ = concat({prefix, name.substr(name.size() - random_part.size())});
}

TemporaryPath::~TemporaryPath() {
  if (!path_.empty()) succeeds([this] { remove_tree(path_); });
}

void TemporaryPath::move_to(std::string_view target) {
  if (::fsync(open_file(path_, O_RDONLY).get()) != 0) fail_with_errno("write", target);
  rename_file(path_, target);
  path_.clear();
}

DirectoryLock::DirectoryLock(std::string_view directory) {
  if (has_item(locked_directories(), directory)) return;
  make_directories(directory);
  descriptor_ = open_file(directory, O_RDONLY | O_DIRECTORY);
  if (!descriptor_) fail_with_errno("open", directory);
  wait_for_lock(descriptor_, directory);
  locked_directories().emplace_back(directory);
}

DirectoryLock::~DirectoryLock() {
  if (descriptor_) locked_directories().pop_back();
}

}  // namespace qm
