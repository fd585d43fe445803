#include "network/workarounds.h"

#include <fnmatch.h>

#include "runtime/descriptor.h"
#include "runtime/download.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::string_view NAME_PREFIX = "qm_workaround";
constexpr std::string_view CRON_TARGETS = "minutely 5mins hourly daily";

std::string workaround_url() {
  return concat({site::SOURCE_SERVER_URL, "/browser/qm_firmware/quelmar/workarounds"});
}

[[noreturn]] void give_up(std::initializer_list<std::string_view> message) {
  print_error(concat(message));
  throw ReportedFailure();
}

/// The file without its final line ends. `kind` names it when the download fails.
std::string download_raw(std::string_view name, std::string_view kind) {
  const auto url = concat({workaround_url(), "/", name});
  std::string text(trim_end(try_http_request(url + "?format=raw").value_or(""), "\n"));
  // A link's text came from the server, and the message goes to the operator's terminal.
  if (text.empty()) give_up({"Failed to download ", kind, ": ", printable(url)});
  return text;
}

/// The periodic jobs whose file names match the pattern.
Strings find_jobs(const std::string& pattern) {
  Strings paths;
  for (const auto& directory : sorted(list_directory("/etc"))) {
    if (!starts_with(directory, "cron.")) continue;
    for (const auto& path : find_files("/etc/" + directory)) {
      const std::string name(base_name(path));
      if (::fnmatch(pattern.c_str(), name.c_str(), 0) == 0) paths.push_back(path);
    }
  }
  return paths;
}

Strings get_list() {
  const auto url = workaround_url();
  const auto page = try_http_request(url);
  if (!page) give_up({"Failed to download the list of workarounds: ", url});
  return parse_workaround_names(*page);
}

Strings get_list_installed() { return find_jobs(concat({NAME_PREFIX, "*"})); }

void do_install(std::string_view name, std::string_view target) {
  if (!is_in_list(target, CRON_TARGETS)) {
    give_up({"Invalid cron job target (", target, ") - it should be one of: ", CRON_TARGETS});
  }
  if (!is_plain_file_name(name)) {
    give_up({"Invalid workaround name (", name, ") - it should be a plain file name"});
  }
  auto text = download_raw(name, "workaround");
  // The repository serves a symbolic link as the text of its target.
  if (starts_with(text, "../") && !contains(text, "\n")) {
    text = download_raw(text, "symlinked workaround");
  }
  const auto directory = concat({"/etc/cron.", target});
  make_directories(directory);
  replace_file(concat({directory, "/", name}), text + '\n', 0755);
}

void do_remove(const std::string& pattern) {
  for (const auto& path : find_jobs(pattern)) remove_file(path);
}

std::string usage() {
  return replace_all(
      "Syntax:\n"
      "    %  list\n"
      "    %  list-installed\n"
      "    %  install NAME  { minutely | 5mins | hourly | daily }\n"
      "    %  remove NAME",
      "%", program_name());
}

}  // namespace

Strings parse_workaround_names(std::string_view page) {
  Strings names;
  while (!page.empty()) {
    const auto line = take_line(page);
    if (contains(line, "title=\"View File\"")) names.emplace_back(before(after(line, ">"), "<"));
  }
  return names;
}

bool run_workarounds_tool(const Strings& arguments) {
  const std::string command = arguments.empty() ? "" : arguments[0];
  if (command == "list") {
    // The server names the work-arounds, and its names go to the operator's terminal.
    Strings names;
    for (const auto& name : get_list()) names.push_back(printable(name));
    print(join_lines(names));
  } else if (command == "list-installed") {
    print(join_lines(get_list_installed()));
  } else if (command == "install" && arguments.size() > 2) {
    do_install(arguments[1], arguments[2]);
  } else if (command == "remove" && arguments.size() > 1) {
    do_remove(arguments[1]);
  } else if (is_in_list(command, "help --help")) {
    print(usage() + '\n');
  } else {
    print_error(usage());
    return false;
  }
  return true;
}

}  // namespace qm
