// The output of `iwinfo`, which prints the name of any cell in reach as it comes.
#include "network/iwinfo.h"
#include "network/wireless_scan.h"
#include "tests/fuzz/target.h"

namespace qm {
namespace {

constexpr std::size_t LONGEST_NAME_BYTES = 32;

std::string scanned_cell(std::string_view name, std::string_view channel) {
  return concat({"Cell 01 - Address: 02:00:00:00:00:01\n  ESSID: \"", name,
                 "\"\n  Mode: Master  Channel: ", channel,
                 "\n  Signal: -60 dBm  Quality: 50/70\n  Encryption: none\n\n"});
}

/// The web page splits these lines at their tabs, and `qm-wifi` prints them to a terminal.
Strings checked_mesh_cells(std::string_view output) {
  auto lines = list_mesh_cells(parse_cells(output));
  for (const auto& line : lines) {
    REQUIRE(printable(replace_all(line, "\t", " ")) == replace_all(line, "\t", " "));
    REQUIRE(split(line, '\t').size() == 4);
  }
  return lines;
}

void check_name_spares_other_cells(std::string_view name) {
  const auto lines = checked_mesh_cells(concat(
      {scanned_cell("quelmar", "1"), scanned_cell(name, "6"), scanned_cell("quelmar", "11")}));
  REQUIRE(has_item(lines, "-60\t1\t50\tquelmar") && has_item(lines, "-60\t11\t50\tquelmar"));
}

/// The mode and the channel decide whether the radio is restarted.
void check_name_spares_own_status(std::string_view name) {
  const auto infos = parse_wireless_infos(
      concat({"wlan0  ESSID: \"", name, "\"\n  Mode: Client  Channel: 36 (5.180 GHz)\n"}));
  REQUIRE(infos.size() == 1 && infos[0].mode == "Client" && infos[0].channel == "36");
}

}  // namespace

void fuzz(std::string_view input) {
  checked_mesh_cells(input);
  for (const auto& info : parse_wireless_infos(input)) REQUIRE(!info.device.empty());
  parse_stations(input);

  const auto name = input.substr(0, LONGEST_NAME_BYTES);
  check_name_spares_other_cells(name);
  // The node's own network is the operator's choice, from a list that has no line breaks.
  check_name_spares_own_status(before(name, "\n"));
}

}  // namespace qm
