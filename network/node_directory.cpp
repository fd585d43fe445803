/*
 * Asks the node directory for JSON with wget and turns a main IP into a node name.
 */
#include "network/node_directory.h"

#include "runtime/process.h"
#include "site.h"

namespace qm {

std::string node_directory_url() { return concat({site::API_SERVER_URL, "/api/v1"}); }

Json ask_node_directory(std::string_view path) {
  return Json::parse(query({"wget", "-q", "-O", "-", concat({node_directory_url(), path})}));
}

std::string get_name_for_main_ip(std::string_view main_ip) {
  constexpr std::string_view mesh_prefix = "192.168.";
  const auto id = starts_with(main_ip, mesh_prefix) ? main_ip.substr(mesh_prefix.size()) : "";
  const auto major = before(id, ".");
  const auto minor = after(id, ".");
  if (!consists_of(major, DIGITS) || !consists_of(minor, DIGITS)) return std::string(main_ip);
  return concat({"AP", major, "-", minor});
}

}  // namespace qm
