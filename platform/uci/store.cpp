#include "platform/uci/store.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/uci/failure.h"

namespace qm::uci {
namespace {

using Access = StagedPackage::Access;
using Kind = Change::Kind;

constexpr const char* CONFIG_DIR = "/etc/config/";
constexpr const char* STAGING_DIR = "/tmp/.uci/";

std::string below_root(const std::string& path) {
  const char* root = std::getenv("IPKG_INSTROOT");
  return root == nullptr ? path : root + path;
}

void write_all(const File& file, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(file.descriptor(), text.data(), text.size());
    if (written < 0) throw Failure(IO_ERROR);
    text.remove_prefix(written);
  }
}

constexpr mode_t STAGING_DIR_MODE = 0755;
constexpr mode_t STAGING_FILE_MODE = 0644;

/// Names a FIFO that a commit reads to its end between reading the staged changes and emptying the
/// staging file, so that a test can stage or commit from another program inside that window for
/// certain.
constexpr const char* COMMIT_WINDOW_VARIABLE = "UCI_TEST_COMMIT_WINDOW";

/// Holds a lock on a file for one step of a command.
class Lock {
 public:
  Lock(const File& file, int kind) : descriptor_(file.descriptor()) { flock(descriptor_, kind); }
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;
  ~Lock() { flock(descriptor_, LOCK_UN); }

 private:
  int descriptor_;
};

int open_package(const std::string& package) {
  const int descriptor = open(below_root(CONFIG_DIR + package).c_str(), O_RDONLY);
  if (descriptor < 0) throw MissingPackage();
  return descriptor;
}

int open_staging(const std::string& package, Access mode) {
  const std::string path = below_root(STAGING_DIR + package);
  if (mode == Access::read) return open(path.c_str(), O_RDONLY);
  mkdir(below_root("/tmp").c_str(), 0777);
  mkdir(below_root(STAGING_DIR).c_str(), STAGING_DIR_MODE);
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_APPEND, STAGING_FILE_MODE);
  if (descriptor < 0) throw Failure(IO_ERROR);
  return descriptor;
}

/// Renames a new file over the old one, so that no reader sees half of it.
void replace_file(const std::string& path, mode_t mode, std::string_view text) {
  const size_t slash = path.rfind('/') + 1;
  std::string draft_path = path.substr(0, slash) + "." + path.substr(slash) + ".XXXXXX";
  const File draft(mkstemp(draft_path.data()));
  if (!draft.is_open()) throw Failure(IO_ERROR);
  try {
    if (fchmod(draft.descriptor(), mode) != 0) throw Failure(IO_ERROR);
    write_all(draft, text);
    if (std::rename(draft_path.c_str(), path.c_str()) != 0) throw Failure(IO_ERROR);
  } catch (const Failure&) {
    unlink(draft_path.c_str());
    throw;
  }
}

void wait_in_commit_window() {
  const char* window = std::getenv(COMMIT_WINDOW_VARIABLE);
  if (window == nullptr) return;
  const File fifo(open(window, O_RDONLY));
  if (fifo.is_open()) read_all(fifo.descriptor());
}

std::string format_change(const std::string& package, const Change& change) {
  std::string line = path_of(package, change) + "=" + quoted(change.value) + "\n";
  if (change.kind != Kind::set) line.insert(line.begin(), static_cast<char>(change.kind));
  return line;
}

std::vector<Change> parse_changes(std::string_view text) {
  constexpr std::string_view MARKS = "+|~-@";
  std::vector<Change> changes;
  StatementReader reader(text);
  for (Words words = reader.next(); !words.empty(); words = reader.next()) {
    const std::string& line = words.front();
    const bool is_marked = MARKS.find(line[0]) != std::string_view::npos;
    const Path path = parse_path(line.substr(is_marked ? 1 : 0));
    changes.push_back({is_marked ? static_cast<Kind>(line[0]) : Kind::set, path.section,
                       path.option, path.value.value_or("")});
  }
  return changes;
}

/// Cuts the text at the first separator and returns what followed it.
std::optional<std::string> split_off(std::string& text, char separator) {
  const size_t position = text.find(separator);
  if (position == std::string::npos) return std::nullopt;
  std::string rest = text.substr(position + 1);
  text.resize(position);
  return rest;
}

}  // namespace

Path parse_path(std::string_view text) {
  std::string package(text);
  const auto value = split_off(package, '=');
  auto section = split_off(package, '.');
  const auto option = section ? split_off(*section, '.') : std::nullopt;
  const bool section_fits = !section || is_name(*section) || (*section)[0] == '@';
  const bool value_fits = !value || !has_refused_byte(*value);
  if (!is_package_name(package) || !section_fits || (option && !is_name(*option)) || !value_fits) {
    throw Failure(PARSE_ERROR);
  }
  return {package, section.value_or(""), option.value_or(""), value};
}

std::string path_of(const std::string& package, const Change& change) {
  return package + "." + change.section + (change.option.empty() ? "" : "." + change.option);
}

Words list_packages() {
  Words names;
  if (DIR* directory = opendir(below_root(CONFIG_DIR).c_str())) {
    while (const dirent* entry = readdir(directory)) {
      if (entry->d_type != DT_DIR && is_package_name(entry->d_name)) {
        names.emplace_back(entry->d_name);
      }
    }
    closedir(directory);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_all(int descriptor) {
  std::string text;
  std::array<char, 4096> block{};
  while (const ssize_t count = read(descriptor, block.data(), block.size())) {
    if (count < 0) throw Failure(IO_ERROR);
    text.append(block.data(), count);
  }
  return text;
}

File::~File() {
  if (is_open()) close(descriptor_);
}

StagedPackage::StagedPackage(const std::string& name, Access access)
    : name_(name), file_(open_package(name)), staging_(open_staging(name, access)) {
  content_ = parse_package(read_all(file_.descriptor()));
  if (staging_.is_open()) {
    const Lock lock(staging_, LOCK_SH);
    changes_ = parse_changes(read_all(staging_.descriptor()));
  }
  for (const Change& change : changes_) content_.apply(change);
}

void StagedPackage::stage(const Change& change) {
  if (!content_.apply(change)) return;
  const Lock lock(staging_, LOCK_EX);
  write_all(staging_, format_change(name_, change));
  changes_.push_back(change);
}

void StagedPackage::revert(const std::string& section, const std::string& option) {
  std::string kept;
  for (const Change& change : changes_) {
    const bool is_reverted = (section.empty() || change.section == section) &&
                             (option.empty() || change.option == option);
    if (!is_reverted) kept += format_change(name_, change);
  }
  const Lock lock(staging_, LOCK_EX);
  if (ftruncate(staging_.descriptor(), 0) != 0) throw Failure(IO_ERROR);
  write_all(staging_, kept);
  changes_.clear();
}

void StagedPackage::commit() {
  if (changes_.empty()) return;
  wait_in_commit_window();
  // The lock is on the file read when this was made; another commit may have renamed a new one
  // over it since, and this one then replaces that in turn.
  flock(file_.descriptor(), LOCK_EX);
  {
    const Lock lock(staging_, LOCK_EX);
    if (ftruncate(staging_.descriptor(), 0) != 0) throw Failure(IO_ERROR);
  }
  struct stat status {};
  if (fstat(file_.descriptor(), &status) != 0 || lseek(file_.descriptor(), 0, SEEK_SET) != 0) {
    throw Failure(IO_ERROR);
  }
  Package committed = parse_package(read_all(file_.descriptor()));
  for (const Change& change : changes_) committed.apply(change);
  replace_file(below_root(CONFIG_DIR + name_), status.st_mode & 07777,
               format_package(committed, false));
  changes_.clear();
}

}  // namespace qm::uci
