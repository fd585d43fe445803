// The node's settings in olsrd's configuration package: plugins, main address and tables.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

constexpr int OLSR_HTTP_PORT = 8080;
constexpr std::string_view OLSR_NAMESERVICE_SERVICE_TRIGGER = "/usr/sbin/qm_nameservice_trigger";
/// The status dump, which the data-service plugin floods through the mesh.
constexpr std::string_view DATABASE_FILE = "/tmp/database.json";

/// The path of the plugin's section, which is added or switched on if need be. Nothing, and an
/// error message, for a plugin that is neither configured nor installed.
std::optional<std::string> get_and_enable_olsrd_library_uci_prefix(std::string_view key);

/// Switches off every plugin whose library is missing, and applies `olsrd`.
void disable_missing_olsr_modules();

/// Stages olsrd's main address: the one address given, else the node's main IP.
void olsr_set_main_ip(const Strings& address = {});

/// Tells olsrd the ids of its routing tables, and applies `olsrd`.
void olsr_sync_routing_tables();

/// The first-boot step `30-qm-olsr-setup`.
void set_up_olsrd();

}  // namespace qm
