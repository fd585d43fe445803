// The uci program: the command line of the configuration store.
#include <unistd.h>

#include <array>
#include <cstdio>

#include "platform/uci/failure.h"
#include "platform/uci/store.h"

namespace qm::uci {
namespace {

using Access = StagedPackage::Access;
using Kind = Change::Kind;

constexpr int USAGE_STATUS = 255;
constexpr const char* USAGE = R"(Usage: uci [-q] [-n] [-X] <command> [<arguments>]

  get       <config>.<section>[.<option>]
  show      [<config>[.<section>[.<option>]]]
  export    [<config>]
  changes   [<config>]
  set       <config>.<section>[.<option>]=<value>
  add       <config> <section-type>
  add_list  <config>.<section>.<option>=<item>
  del_list  <config>.<section>.<option>=<item>
  delete    <config>.<section>[.<option>[=<position>]]
  rename    <config>.<section>[.<option>]=<name>
  revert    <config>[.<section>[.<option>]]
  commit    [<config>]
  batch     (commands on standard input)

  -q  print no error messages
  -n  name anonymous sections in 'export'
  -X  name anonymous sections in 'show'
)";

struct Flags {
  bool quiet = false;
  bool export_names = false;
  bool show_names = false;
};

/// What a command works on: its first argument, that argument's package, and all its words.
struct Request {
  const Flags& flags;
  const Path& path;
  StagedPackage& package;
  const Words& words;
};

void print(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

void require(bool condition) {
  if (!condition) throw Failure(INVALID_ARGUMENT);
}

template <typename Entry>
Entry& found(Entry* entry, const char* complaint = ENTRY_NOT_FOUND) {
  if (entry == nullptr) throw Failure(complaint);
  return *entry;
}

Section& section_of(const Request& request, const char* complaint = ENTRY_NOT_FOUND) {
  require(!request.path.section.empty());
  return found(request.package.content().find(request.path.section), complaint);
}

const std::string& value_of(const Request& request) {
  if (!request.path.value) throw Failure(INVALID_ARGUMENT);
  return *request.path.value;
}

void stage(const Request& request, Kind kind, const std::string& section) {
  request.package.stage({kind, section, request.path.option, request.path.value.value_or("")});
}

std::string joined(const Words& values, bool with_quotes) {
  std::string text;
  for (const std::string& value : values) {
    if (&value != values.data()) text += ' ';
    text += with_quotes ? quoted(value) : value;
  }
  return text;
}

void get(const Request& request) {
  Section& section = section_of(request);
  const std::string& option = request.path.option;
  print((option.empty() ? section.type : joined(found(section.find(option)).values, false)) + "\n");
}

void show_section(const Request& request, Section& section) {
  const bool by_position = section.is_anonymous && !request.flags.show_names;
  const std::string path =
      request.path.package + "." +
      (by_position ? request.package.content().selector_of(section) : section.name);
  const auto show_option = [&](const Option& option) {
    print(path + "." + option.name + "=" + joined(option.values, true) + "\n");
  };
  if (!request.path.option.empty()) return show_option(found(section.find(request.path.option)));
  print(path + "=" + section.type + "\n");
  for (const Option& option : section.options) show_option(option);
}

void show(const Request& request) {
  if (!request.path.section.empty()) return show_section(request, section_of(request));
  for (Section& section : request.package.content().sections) show_section(request, section);
}

void export_package(const Request& request) {
  print("package " + request.path.package + "\n");
  print(format_package(request.package.content(), request.flags.export_names));
}

void changes(const Request& request) {
  for (const Change& change : request.package.changes()) {
    std::string line = change.kind == Kind::remove ? "-" : "";
    line += path_of(request.path.package, change);
    if (change.kind == Kind::add_item) line += '+';
    if (change.kind == Kind::remove_item) line += '-';
    if (change.kind != Kind::remove) line += "=" + quoted(change.value);
    print(line + "\n");
  }
}

void set(const Request& request) {
  const Path& path = request.path;
  const std::string& value = value_of(request);
  if (path.option.empty() && !value.empty()) {
    require(is_section_type(value));
    if (is_name(path.section)) return stage(request, Kind::set, path.section);
  }
  // Emptying a section that is not there is no error.
  const bool is_missing_section = !path.section.empty() && path.option.empty() &&
                                  request.package.content().find(path.section) == nullptr;
  if (is_missing_section && value.empty()) return;
  stage(request, value.empty() ? Kind::remove : Kind::set,
        section_of(request, INVALID_ARGUMENT).name);
}

void add(const Request& request) {
  const std::string& type = request.words.back();
  require(request.path.section.empty() && !type.empty());
  if (has_refused_byte(type)) throw Failure(PARSE_ERROR);
  const std::string name = request.package.content().next_anonymous_name(type);
  request.package.stage({Kind::add_section, name, "", type});
  print(name + "\n");
}

void edit_list(const Request& request, Kind kind) {
  require(!request.path.option.empty() && request.path.value);
  stage(request, kind, section_of(request, INVALID_ARGUMENT).name);
}

void add_list(const Request& request) { edit_list(request, Kind::add_item); }
void del_list(const Request& request) { edit_list(request, Kind::remove_item); }

void edit_existing(const Request& request, Kind kind) {
  Section& section = section_of(request);
  if (!request.path.option.empty()) found(section.find(request.path.option));
  stage(request, kind, section.name);
}

void remove(const Request& request) {
  if (request.path.value && !parse_position(*request.path.value)) throw Failure("");
  edit_existing(request, Kind::remove);
}

void rename(const Request& request) {
  if (!is_name(value_of(request))) throw Failure(ENTRY_NOT_FOUND);
  edit_existing(request, Kind::rename);
}

void revert(const Request& request) {
  const Section* section = request.package.content().find(request.path.section);
  request.package.revert(section != nullptr ? section->name : request.path.section,
                         request.path.option);
}

void commit(const Request& request) { request.package.commit(); }

struct Command {
  const char* name;
  void (*run)(const Request&);
  Access access;
  size_t arguments;
  bool defaults_to_all_packages;
  int missing_package_status;
};

constexpr std::array<Command, 12> COMMANDS{{
    {"get", get, Access::read, 1, false, 1},
    {"show", show, Access::read, 1, true, 1},
    {"export", export_package, Access::read, 1, true, 1},
    {"changes", changes, Access::read, 1, true, 1},
    {"set", set, Access::write, 1, false, 1},
    {"add", add, Access::write, 2, false, 3},
    {"add_list", add_list, Access::write, 1, false, 1},
    {"del_list", del_list, Access::write, 1, false, 1},
    {"delete", remove, Access::write, 1, false, 1},
    {"rename", rename, Access::write, 1, false, 1},
    {"revert", revert, Access::write, 1, false, 1},
    {"commit", commit, Access::write, 1, true, 1},
}};

int complain(const Flags& flags, const Failure& failure) {
  if (!flags.quiet && *failure.what() != '\0') std::fprintf(stderr, "uci: %s\n", failure.what());
  return failure.status;
}

int run_on(const Command& command, const std::string& target, const Flags& flags,
           const Words& words) try {
  const Path path = parse_path(target);
  StagedPackage package(path.package, command.access);
  command.run({flags, path, package, words});
  return 0;
} catch (const MissingPackage& failure) {
  return complain(flags, Failure(failure.what(), command.missing_package_status));
} catch (const Failure& failure) {
  return complain(flags, failure);
}

int run_command(const Flags& flags, const Words& words) {
  for (const Command& command : COMMANDS) {
    if (words.empty() || words.front() != command.name) continue;
    if (words.size() == 1 + command.arguments) return run_on(command, words[1], flags, words);
    if (words.size() > 1 || !command.defaults_to_all_packages) break;
    int status = 0;
    for (const std::string& name : list_packages()) status |= run_on(command, name, flags, words);
    return status;
  }
  return USAGE_STATUS;
}

/// Only the error output tells of a line that failed.
void run_batch(const Flags& flags) try {
  const std::string input = read_all(STDIN_FILENO);
  StatementReader reader(input);
  for (Words words = reader.next(); !words.empty(); words = reader.next()) {
    if (run_command(flags, words) == USAGE_STATUS && !flags.quiet) {
      std::fputs("Unknown command\n", stderr);
    }
  }
} catch (const Failure& failure) {
  complain(flags, failure);
}

int run(int count, char** arguments) {
  Flags flags;
  int status = 0;
  for (int letter = 0; (letter = getopt(count, arguments, "+qnX")) != -1;) {
    flags.quiet |= letter == 'q';
    flags.export_names |= letter == 'n';
    flags.show_names |= letter == 'X';
    if (letter == '?') status = USAGE_STATUS;
  }
  const Words words(arguments + optind, arguments + count);
  if (status == 0 && words == Words{"batch"}) {
    run_batch(flags);
  } else if (status == 0) {
    status = run_command(flags, words);
  }
  if (status == USAGE_STATUS) std::fputs(USAGE, stderr);
  return status;
}

}  // namespace
}  // namespace qm::uci

int main(int count, char** arguments) { return qm::uci::run(count, arguments); }
