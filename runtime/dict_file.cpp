#include "runtime/dict_file.h"

#include <algorithm>

#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"

namespace qm {
namespace {

std::string_view key_of(std::string_view line) {
  return line.substr(0, line.find_first_of(BLANKS));
}

bool is_line_of(std::string_view line, std::string_view key) {
  return line.size() > key.size() && (line[key.size()] == ' ' || line[key.size()] == '\t') &&
         starts_with(line, key);
}

bool accept(const DictEntry& entry) {
  if (entry.key.empty()) {
    msg_error("Ignoring empty key for _set_file_dict_value");
  } else if (entry.key.find_first_of(WHITE_SPACE) != std::string::npos) {
    msg_error("Ignoring key with white space for _set_file_dict_value");
  } else if (entry.value.find_first_of("\n\r") != std::string::npos) {
    msg_error(concat({"Ignoring value with line break for _set_file_dict_value: ", entry.key}));
  } else {
    return true;
  }
  return false;
}

}  // namespace

std::string dict_value(std::string_view text, std::string_view key) {
  std::string value;
  while (!text.empty() && !key.empty()) {
    const auto line = take_line(text);
    if (is_line_of(line, key)) value += trim(line.substr(key.size()), BLANKS);
  }
  return value;
}

Strings dict_keys(std::string_view text) {
  Strings keys;
  while (!text.empty()) keys.emplace_back(key_of(take_line(text)));
  return keys;
}

std::string dict_with(std::string_view text, const DictEntries& entries) {
  auto lines = split_lines(text);
  for (const auto& entry : entries) {
    const auto is_replaced = [&entry](const std::string& line) {
      return key_of(line) == entry.key;
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), is_replaced), lines.end());
    lines.push_back(concat({entry.key, " ", entry.value}));
  }
  return join_lines(sorted(std::move(lines)));
}

std::string get_file_dict_value(std::string_view path, std::string_view key) {
  return dict_value(read_text(path), key);
}

void set_file_dict_values(std::string_view path, const DictEntries& entries) {
  DictEntries accepted;
  std::copy_if(entries.begin(), entries.end(), std::back_inserter(accepted), accept);
  if (accepted.empty()) return;
  try {
    const DirectoryLock lock(directory_name(path));
    const auto present = read_text(path);
    const auto wanted = dict_with(present, accepted);
    if (wanted != present) replace_file(path, wanted);
  } catch (const Failure& failure) {
    msg_error(failure.what());
  }
}

std::string get_qm_core_default(std::string_view key) {
  return get_file_dict_value(QM_CORE_DEFAULTS_FILE, key);
}

}  // namespace qm
