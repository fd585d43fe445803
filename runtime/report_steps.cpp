#include "runtime/report_steps.h"

#include "runtime/config_store.h"
#include "runtime/descriptor.h"
#include "runtime/process.h"

namespace qm {
namespace {

constexpr std::string_view SECRET_OPTIONS =
    "macaddr key key1 key2 key3 key4 maclist password priv_key_pwd private_key preshared_key";

/// Cuts the first entry off `rest`: it ends with the first line end outside quotes.
std::string_view take_entry(std::string_view& rest) {
  std::size_t size = 0;
  for (bool quoted = false; size < rest.size();) {
    const char c = rest[size++];
    if (c == '\'') quoted = !quoted;
    if (quoted) continue;
    if (c == '\n') break;
    if (c == '\\') ++size;
  }
  const auto entry = rest.substr(0, size);
  rest.remove_prefix(entry.size());
  return entry;
}

bool is_secret(std::string_view entry) {
  const auto path = before(entry, "=");
  const auto option = path.substr(path.rfind('.') + 1);
  return is_in_list(option, SECRET_OPTIONS) || ends_with(option, "_secret");
}

std::string without_secrets(std::string_view listing) {
  std::string kept;
  while (!listing.empty()) {
    const auto entry = take_entry(listing);
    if (!is_secret(entry)) kept += entry;
  }
  return kept;
}

void run_beside(const ReportGroup& group, const std::function<void()>& meanwhile) {
  Command::forked([&group] {
    group.steps();
    return 0;
  })
      .output_to_file(group.file)
      .run_beside(meanwhile);
}

}  // namespace

void save_output(Strings argv, std::string_view file) {
  Command(std::move(argv)).output_to_file(file).read_only().check();
}

std::string list_uci_without_secrets(std::string_view package) {
  return without_secrets(uci_show(package).value_or(""));
}

void print_ping_verdicts(std::string_view program, std::string_view targets) {
  for (const auto& target : split_words(targets)) {
    const auto outcome =
        Command({program, "-W", "2", "-c", "3", target}).discard_output().discard_errors().run();
    print(concat({program, " ", target, " - ", outcome.ok() ? "OK\n" : "Error\n"}));
  }
}

void run_side_by_side(const ReportGroup& first, const ReportGroup& second, void (*rest)()) {
  run_beside(first, [&] {
    run_beside(second, [rest] {
      if (rest != nullptr) rest();
    });
  });
}

}  // namespace qm
