#include "runtime/library.h"

#include <dlfcn.h>

#include <list>

#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/error_context.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/module_index.h"
#include "runtime/process.h"
#include "runtime/profiling.h"

namespace qm {
namespace {

using Kind = Registry::Kind;

class Library {
 public:
  explicit Library(const Strings& installed)
      : is_profiling_(has_item(installed, PROFILING_SWITCH)),
        index_(current_index(select_module_files(installed))) {}

  bool is_profiling() const { return is_profiling_; }

  Registry& built_in() { return built_in_; }

  bool defines(Kind kind, std::string_view name) const {
    return built_in_.find(kind, name) != nullptr || !index_.files_defining(kind, name).empty();
  }

  /// Every definition of the name. Opens just the modules that have one.
  std::vector<const Registry::Entry*> definitions(Kind kind, std::string_view name) {
    std::vector<const Registry::Entry*> found;
    const auto collect = [&](const Registry& registry) {
      for (const auto& entry : registry.entries()) {
        if (entry.kind == kind && entry.name == name) found.push_back(&entry);
      }
    };
    collect(built_in_);
    for (const auto& file : index_.files_defining(kind, name)) collect(open(file));
    return found;
  }

  Strings names(Kind kind) const {
    auto found = index_.names(kind);
    for (const auto& entry : built_in_.entries()) {
      if (entry.kind == kind) found.emplace_back(entry.name);
    }
    return sorted_unique(std::move(found));
  }

 private:
  struct Module {
    std::string file;
    Registry registry;
  };

  const Registry& open(const std::string& file) {
    for (const auto& module : modules_) {
      if (module.file == file) return module.registry;
    }
    void* handle = ::dlopen(host_path(module_path(file)).c_str(), RTLD_LAZY);
    void* entry_point = handle != nullptr ? ::dlsym(handle, "qm_register_module") : nullptr;
    if (entry_point == nullptr) fail(concat({"Failed to load module ", file, ": ", ::dlerror()}));
    modules_.push_back({file, {}});
    reinterpret_cast<decltype(&qm_register_module)>(entry_point)(modules_.back().registry);
    return modules_.back().registry;
  }

  ModuleIndex current_index(const Strings& files) {
    if (auto cached = ModuleIndex::load(files)) return std::move(*cached);
    ModuleIndex index(files);
    bool complete = true;
    for (const auto& file : files) {
      try {
        index.add(file, open(file));
      } catch (const Failure& failure) {
        // The other modules keep the node running, and this one may be in the midst of arriving.
        msg_error(failure.what());
        complete = false;
      }
    }
    if (complete) index.store();
    return index;
  }

  bool is_profiling_;
  Registry built_in_;
  std::list<Module> modules_;
  ModuleIndex index_;
};

Library& library() {
  static Library instance(list_directory(QM_SHELL_MODULES_DIR));
  return instance;
}

/// A tool's forms of the call, under the name that it was called by.
std::string usage_of(const Registry::Entry& tool) {
  return concat(
      {"Usage: ", join(split_lines(replace_all(tool.value, "%", program_name())), "\n       ")});
}

Answer call(Kind kind, std::string_view name, const Strings& arguments,
            std::optional<std::string> input) {
  const auto definitions = library().definitions(kind, name);
  if (definitions.empty()) {
    fail(concat({"'", name, "' is not a ", kind == Kind::program ? "program" : "function"}));
  }
  if (is_tracing()) trace(name, arguments);
  const auto& entry = *definitions.front();
  Call call(arguments, std::move(input), entry.style);
  std::optional<ProfiledCall> timing;
  if (library().is_profiling()) timing.emplace(name);
  try {
    entry.invoke(entry.function, call);
  } catch (const WrongUsage&) {
    if ((entry.style & exact_arguments) == 0) throw;
    print_error(usage_of(entry));
    return {false, {}};
  }
  return std::move(call.answer);
}

bool print_answer(const Answer& answer) {
  print(answer.output);
  return answer.yes;
}

}  // namespace

void load_library(void (*register_built_in)(Registry&)) { register_built_in(library().built_in()); }

bool is_function_available(std::string_view name) {
  return library().defines(Kind::operation, name);
}

Strings operation_names() { return library().names(Kind::operation); }

Answer call_operation(std::string_view name, const Strings& arguments,
                      std::optional<std::string> input) {
  arm_error_context(name, arguments);
  return call(Kind::operation, name, arguments, std::move(input));
}

std::optional<Answer> call_if_available(std::string_view name, const Strings& arguments) {
  if (!is_function_available(name)) return std::nullopt;
  return call_operation(name, arguments);
}

bool run_operation(std::string_view name, const Strings& arguments) {
  return print_answer(call_operation(name, arguments));
}

bool run_program(std::string_view name, const Strings& arguments) {
  return print_answer(call(Kind::program, name, arguments, std::nullopt));
}

bool run_command(const Strings& command) {
  if (!command.empty() && is_function_available(command.front())) {
    return run_operation(command.front(), Strings(command.begin() + 1, command.end()));
  }
  Command(command).check();
  return true;
}

void call_later_in_background(Seconds delay, const std::function<void()>& work) {
  if (delay < Seconds(0)) fail("The delay must not be negative");
  Command::forked([&] {
    sleep_for(delay);
    return exit_status_of([&] {
      work();
      return true;
    });
  }).detach();
}

void run_delayed_in_background(Seconds delay, const Strings& command) {
  if (command.empty()) fail("No command given");
  call_later_in_background(delay, [&] { run_command(command); });
}

std::optional<std::string> find_constant(std::string_view name) {
  Strings pieces;
  for (const auto* extension : library().definitions(Kind::extension, name)) {
    pieces.push_back(extension->value);
  }
  const auto constants = library().definitions(Kind::constant, name);
  if (!constants.empty()) pieces.push_back(constants.front()->value);
  if (pieces.empty()) return std::nullopt;
  return join(pieces, " ");
}

std::string get_variable(std::string_view name) {
  if (!is_alphanumeric(name, "_") || consists_of(name.substr(0, 1), DIGITS)) {
    fail(concat({"'", name, "' is not an identifier"}));
  }
  auto value = find_constant(name);
  if (!value) fail(concat({"'", name, "' is not a constant"}));
  return std::move(*value);
}

void clear_caches() {
  call_if_available("clear_cache_quelmar_opkg");
  remove_file(QM_SHELL_MINIMIZED);
}

}  // namespace qm
