#include "routing/olsr2/name_map.h"

#include "network/node_directory.h"
#include "network/reachability.h"
#include "routing/olsr2/interface_sync.h"
#include "runtime/descriptor.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/timestamps.h"

namespace qm {
namespace {

constexpr Minutes MAP_LIFETIME{360};

std::string to_name_map(const Json& directory) {
  std::string map;
  for (const auto& access_point : directory.items()) {
    const auto ipv4 = access_point["main_ip"].text();
    const auto ipv6 = access_point["main_ipv6"].text();
    // Anything but two plain words could forge further lines.
    if (is_alphanumeric(ipv4, ".-") && is_alphanumeric(ipv6, ":") && contains(ipv6, ":")) {
      map += concat({get_name_for_main_ip(ipv4), " ", ipv6, "\n"});
    }
  }
  return map;
}

Strings read_name_map() {
  update_ipv6_name_map_if_outdated();
  return read_lines(IPV6_NAME_MAP);
}

bool is_word_character(std::string_view text, std::size_t position) {
  return position < text.size() && is_alphanumeric(text.substr(position, 1), "_");
}

void replace_address(std::string& text, std::string_view marker, std::string_view address,
                     std::string_view name) {
  const auto wanted = concat({marker, address});
  for (auto start = text.find(wanted); start != std::string::npos;
       start = text.find(wanted, start)) {
    const bool begins_word = !marker.empty() || start == 0 || !is_word_character(text, start - 1);
    if (begins_word && !is_word_character(text, start + wanted.size())) {
      text.replace(start + marker.size(), address.size(), name);
      start += marker.size() + name.size();
    } else {
      ++start;
    }
  }
}

std::string name_of(const std::string& address, const Strings& map) {
  for (const auto& line : map) {
    if (nth_word(line, 2) == address) return std::string(nth_word(line, 1));
  }
  return address;
}

bool answers_ping(std::string_view address) {
  return Command({"ping6", "-c", "1", "-w", "1", address})
      .discard_output()
      .discard_errors()
      .read_only()
      .run()
      .ok();
}

}  // namespace

void update_ipv6_name_map_if_outdated() {
  if (!is_file_timestamp_older_minutes(IPV6_NAME_MAP, MAP_LIFETIME)) return;
  const auto map = to_name_map(ask_node_directory("/accesspoint/"));
  if (!map.empty()) replace_file(IPV6_NAME_MAP, map);
}

std::string replace_ipv6_addresses_with_names(std::string_view marker, std::string text) {
  for (const auto& line : read_name_map()) {
    const auto address = nth_word(line, 2);
    if (!address.empty()) replace_address(text, marker, address, nth_word(line, 1));
  }
  return text;
}

void debug_ping_all_olsr2_hosts() {
  const auto map = read_name_map();
  for (const auto& address : list_route_destinations("inet6", ROUTING_TABLE_MESH_OLSR2)) {
    print(format("%-8s%-44s%s\n", answers_ping(address) ? "OK" : "FAIL", address.c_str(),
                 name_of(address, map).c_str()));
  }
}

}  // namespace qm
