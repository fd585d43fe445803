#include "gateway/node_lookup.h"

#include "network/node_directory.h"

namespace qm {

std::optional<std::string> request_field_from_api(std::string_view path, std::string_view query) {
  const auto name = starts_with(query, "@.") ? query.substr(2) : query;
  auto value = ask_node_directory(concat({"/", path}))[name].text();
  if (value.empty()) return std::nullopt;
  return value;
}

std::string get_main_ip_for_ip(std::string_view address) {
  auto main_ip = request_field_from_api(concat({"/accesspoint/", address}), "main_ip");
  if (!main_ip) {
    main_ip = request_field_from_api(concat({"/interface/", address, "/accesspoint/"}), "main_ip");
  }
  return main_ip.value_or("");
}

std::optional<std::string> get_location_for_main_ip(std::string_view main_ip) {
  // Without an address the directory would send its list of all nodes.
  if (main_ip.empty()) return std::nullopt;
  return request_field_from_api(concat({"/accesspoint/", main_ip}), "post_address");
}

}  // namespace qm
