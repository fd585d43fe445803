#include "lifecycle/repository.h"

#include <unistd.h>

#include <set>

#include "lifecycle/firmware.h"
#include "runtime/config_store.h"
#include "runtime/control_file.h"
#include "runtime/descriptor.h"
#include "runtime/environment.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/log.h"
#include "runtime/optional_modules.h"
#include "runtime/package_manager.h"
#include "runtime/pattern.h"
#include "runtime/process.h"
#include "runtime/signals.h"
#include "runtime/system_state.h"
#include "site.h"

namespace qm {
namespace {

constexpr std::string_view URL_OPTION = "qm-core.modules.repository_url";
constexpr std::string_view FEEDS_DIR = "/etc/opkg";
constexpr std::string_view KEYS_DIR = "/etc/opkg/keys";
/// Where the package manager keeps its lists when its configuration names no other place.
constexpr std::string_view DEFAULT_LISTS_DIR = "/var/opkg-lists";

constexpr std::string_view CONFIG_HEAD = R"(dest root /
dest ram /tmp
lists_dir ext /var/opkg-lists-quelmar
option overlay_root /overlay
option check_signature

)";

constexpr std::string_view REPOSITORY_HINT =
    R"(#########################################################################
# Hinweis: verwende "qm-function install_from_quelmar_repository PAKET" #
#          um Quelmar-Pakete zu installieren.                           #
#########################################################################
)";

/// Fails rather than let a configuration without it stay in use until the next boot.
std::string get_architecture() {
  auto architecture =
      control_field(query_package_manager({"status", "base-files"}), "Architecture");
  if (architecture.empty()) fail("The package manager does not tell the architecture");
  return architecture;
}

/// The package manager reads the feed files in its own directory besides any configuration that it
/// is given, so that directory is covered while `work` runs. A cover that anyone may write to would
/// let any program name the lists that root installs from. The trusted keys lie there too, and
/// need more room than the cover has: a link leads to a copy of them.
void with_platform_feeds_hidden(const std::function<void()>& work) {
  const DeferredSignals until_uncovered;
  const TemporaryPath keys("/tmp/opkg-quelmar-keys.", TemporaryPath::directory);
  for (const auto& name : list_directory(KEYS_DIR)) {
    write_file(concat({keys.path(), "/", name}), read_text(concat({KEYS_DIR, "/", name})));
  }
  const auto feeds = host_path(FEEDS_DIR);
  Command({"mount", "-t", "tmpfs", "-o", "size=32k,mode=0755", "tmpfs", feeds}).check();
  try {
    create_link(KEYS_DIR, keys.path());
    work();
  } catch (...) {
    Command({"umount", feeds}).run();
    throw;
  }
  Command({"umount", feeds}).check();
}

/// Anyone may put a file in the place of the configuration, which would decide what root installs.
/// Only our own hand may have written the one that is used.
bool is_own_configuration() {
  const auto status = file_status(QM_OPKG_CONF_PATH);
  return status && status->is_regular && status->owner == ::geteuid() &&
         (status->permissions & 022) == 0 && !read_link(QM_OPKG_CONF_PATH);
}

void run_with_private_configuration(const Strings& arguments, const LineSink& output) {
  if (!is_own_configuration()) {
    replace_file(QM_OPKG_CONF_PATH, generate_quelmar_opkg_config(), 0644);
  }
  Strings argv{"--verbosity=1", "--conf", host_path(QM_OPKG_CONF_PATH)};
  append(argv, arguments);
  run_package_manager(argv, with_platform_feeds_hidden, output);
}

/// The downloaded lists of the feeds that the configuration names, as node paths.
Strings feed_lists(std::string_view configuration) {
  std::string lists_dir(DEFAULT_LISTS_DIR);
  Strings feeds;
  for (const auto& line : split_lines(configuration)) {
    const auto words = split_words(line);
    if (words.size() < 3) continue;
    if (words[0] == "lists_dir") lists_dir = words[2];
    if (words[0] == "src/gz" || words[0] == "src") feeds.push_back(words[1]);
  }
  Strings lists;
  for (const auto& feed : feeds) {
    auto path = concat({lists_dir, "/", feed});
    if (file_exists(path)) lists.push_back(std::move(path));
  }
  return lists;
}

/// Each package of the repository as "<name> - <version>", the way a listing begins its line.
std::set<std::string> offered_packages(const Strings& lists) {
  if (lists.empty()) return {};
  // The package manager keeps its lists compressed.
  Strings argv{"gzip", "-dc"};
  for (const auto& list : lists) argv.push_back(host_path(list));
  const auto text = Command(argv).capture_output().discard_errors().read_only().run().output;
  std::set<std::string> offered;
  for (const auto& description : split_descriptions(text)) {
    offered.insert(concat(
        {control_field(description, "Package"), " - ", control_field(description, "Version")}));
  }
  return offered;
}

/// Drops the lines of packages that are installed but came from elsewhere, which the package
/// manager lists beside those of its feeds.
std::string only_offered(std::string_view listing, const std::set<std::string>& offered) {
  std::string kept;
  while (!listing.empty()) {
    const auto line = take_line(listing);
    const auto rest = after(line, " - ");
    const auto package = concat({before(line, " - "), " - ", before(rest, " - ")});
    if (rest.empty() || offered.count(package) > 0) kept.append(line).push_back('\n');
  }
  return kept;
}

void drop_feeds(std::string_view path, const char* pattern) {
  const Pattern unwanted(pattern, Pattern::extended);
  succeeds([&] { update_file_if_changed(path, unwanted.drop_lines_of(read_text(path))); });
}

/// The URL stands in lines of the package manager's configuration: a line break in it would add a
/// line of anyone's choosing to what root's installations obey.
void check_repository_url(std::string_view url) {
  if (has_control_characters(url)) {
    refuse("A repository URL cannot hold a line break or another control character");
  }
}

}  // namespace

std::string repository_url_prefix() { return concat({site::DOWNLOAD_SERVER_URL, "/openwrt"}); }

std::optional<std::string> get_default_quelmar_opkg_repository_base_url() {
  const auto version = get_qm_firmware_version();
  if (!version) {
    msg_error("Failed to retrieve quelmar firmware version for opkg repository URL");
    return std::nullopt;
  }
  if (Pattern("[A-Za-z]", Pattern::basic).occurs_in(*version)) {
    return concat({repository_url_prefix(), "/testing/", *version});
  }
  return concat({repository_url_prefix(), "/stable/", before(*version, "-")});
}

std::optional<std::string> get_configured_quelmar_opkg_repository_base_url() {
  if (auto custom = uci_find(URL_OPTION)) return custom;
  return get_default_quelmar_opkg_repository_base_url();
}

void set_configured_quelmar_opkg_repository_url(std::string_view url) {
  check_repository_url(url);
  prepare_qm_modules();
  const bool is_default = url.empty() || get_default_quelmar_opkg_repository_base_url() == url;
  uci_set(URL_OPTION, is_default ? "" : url);
  clear_cache_quelmar_opkg();
}

void discard_custom_repository_url() { uci_delete(URL_OPTION); }

std::string generate_quelmar_opkg_config() {
  const auto base = get_configured_quelmar_opkg_repository_base_url().value_or("");
  check_repository_url(base);
  const auto architecture = get_architecture();
  std::string text(CONFIG_HEAD);
  for (const char* feed : {"base", "packages", "routing", "luci", "quelmar"}) {
    text += concat({"src/gz qm_", feed, " ", base, "/packages/", architecture, "/", feed, "\n"});
  }
  return concat({text, "src/gz qm_core ", base, "/targets/", get_release_value("DISTRIB_TARGET"),
                 "/packages\n"});
}

void clear_cache_quelmar_opkg() { remove_file(QM_OPKG_CONF_PATH); }

void run_quelmar_opkg(const Strings& arguments) {
  run_with_private_configuration(arguments, nullptr);
}

void list_repository_packages(const Strings& arguments) {
  std::string listing;
  Strings argv{"list"};
  append(argv, arguments);
  run_with_private_configuration(argv, [&listing](std::string_view lines) { listing += lines; });
  const auto lists = feed_lists(read_text(QM_OPKG_CONF_PATH));
  // The lists live in RAM, so a listing that ends quietly would be the rule after every boot. As
  // with every run of the package manager, what went wrong shows in the messages, not the status.
  if (lists.empty()) {
    print_error(concat({program_name(),
                        ": No package lists of the network's repository yet (they last until the "
                        "next reboot): run 'opkg-qmx update' first"}));
    return;
  }
  print(only_offered(listing, offered_packages(lists)));
}

void tidy_platform_feeds() {
  drop_feeds("/etc/opkg/customfeeds.conf",
             R"(backfire|attitude_adjustment|barrier_breaker|chaos_calmer/15\.05-rc)");
  drop_feeds("/etc/opkg/distfeeds.conf", "quelmar$");
  constexpr std::string_view config_file = "/etc/opkg.conf";
  const auto config = read_text(config_file);
  if (contains(config, "Quelmar")) return;
  replace_file(config_file, concat({join_lines(split_lines(config)), REPOSITORY_HINT}));
}

}  // namespace qm
