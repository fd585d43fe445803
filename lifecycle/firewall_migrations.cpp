#include "lifecycle/firewall_migrations.h"

#include "network/zones.h"
#include "runtime/change_hooks.h"
#include "runtime/config_store.h"
#include "runtime/files.h"
#include "runtime/library.h"

namespace qm {
namespace {

/// A "#" that begins a word starts a comment, whether a blank or a tab comes before it.
std::string_view without_comment(std::string_view values) {
  for (auto at = values.find('#'); at != std::string_view::npos; at = values.find('#', at + 1)) {
    if (at == 0 || values[at - 1] == ' ' || values[at - 1] == '\t') return values.substr(0, at);
  }
  return values;
}

std::string as_list_lines(std::string_view option, std::string_view values) {
  std::string lines;
  for (const auto& word : split_words(without_comment(values), " \t\r'\"")) {
    lines += concat({"\tlist ", option, " '", word, "'\n"});
  }
  return lines;
}

/// The text of a configuration file with a list line for each word of the option, wherever it
/// stands. Adding to an old option makes a list whose one item holds all words, so lists count too.
std::string with_option_as_list(std::string_view text, std::string_view option) {
  std::string converted;
  while (!text.empty()) {
    const auto line = take_line(text);
    auto rest = line;
    const bool is_concerned =
        is_in_list(take_word(rest), "option list") && take_word(rest) == option;
    converted += is_concerned ? as_list_lines(option, rest) : concat({line, "\n"});
  }
  return converted;
}

/// The store cannot take a name away, so the file is edited. Staged changes refer to the name, and
/// must be in the file by then.
void make_zone_section_anonymous(std::string_view name) {
  uci_commit("firewall");
  const auto named = concat({"config zone 'zone_", name, "'\n"});
  uci_rewrite_file("firewall", [&named](const std::string& text) {
    return replace_all(text, named, "config zone\n");
  });
}

}  // namespace

void migrate_uci_definition_changes() {
  if (!uci_rewrite_file("firewall", [](const std::string& text) {
        return with_option_as_list(text, "network");
      })) {
    return;
  }
  apply_changes({"firewall"});
}

void fix_firewall_reload() {
  constexpr const char* script = "/etc/firewall.quelmar";
  const auto include = find_first_uci_section("firewall", "include", {{"path", script}});
  if (!include) return;
  uci_delete(include->path);
  apply_changes({"firewall"});
  remove_file(script);
}

void rename_firewall_zone(std::string_view old_name, std::string_view new_name) {
  if (!find_zone(old_name)) return;
  make_zone_section_anonymous(old_name);
  if (const auto zone = find_zone(old_name)) uci_set(zone->path_of("name"), new_name);
  for (const auto& section : uci_sections("firewall")) {
    if (!is_in_list(section.type, "forwarding redirect rule")) continue;
    for (const char* end : {"src", "dest"}) {
      if (section.get(end) == old_name) uci_set(section.path_of(end), new_name);
    }
  }
  apply_changes({"firewall"});
}

void disable_unwanted_forward() {
  bool changed = false;
  for (const auto& zone : uci_sections("firewall", "zone", {{"forward", "ACCEPT"}})) {
    const auto name = zone.get("name");
    if (name != ZONE_MESH && name != find_constant("ZONE_TUNNEL").value_or("qm_vpn")) continue;
    uci_set(zone.path_of("forward"), "REJECT");
    changed = true;
  }
  if (!changed) return;
  add_zone_forward(ZONE_MESH, ZONE_MESH);
  apply_changes({"firewall"});
}

void move_mtu_fix_to_target_zone() {
  for (const auto& forwarding : find_all_uci_sections("firewall", "forwarding")) {
    const auto value = forwarding.get("mtu_fix");
    if (value.empty()) continue;
    if (const auto zone = find_zone(forwarding.get("dest"))) {
      uci_set(zone->path_of("mtu_fix"), value);
    }
    uci_delete(forwarding.path_of("mtu_fix"));
  }
  apply_changes({"firewall"});
}

}  // namespace qm
