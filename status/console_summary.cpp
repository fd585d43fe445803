/*
 * Prints the node's state as titled sections, each built by a helper that turns one source's
 * answer into lines. The system and OLSRv1 sections are printed each time, the OLSRv2, OpenVPN and
 * user gateway sections only with their module installed and enabled, and the WLAN section only
 * when a radio gave lines. Answers from the routing daemons, radio details, service data and log
 * messages pass through `printable` on their way into a line.
 */
#include "status/console_summary.h"

#include "network/iwinfo.h"
#include "routing/daemon_client.h"
#include "runtime/descriptor.h"
#include "runtime/library.h"
#include "runtime/optional_modules.h"
#include "runtime/process.h"
#include "services/service_record.h"
#include "status/error_filter.h"

namespace qm {
namespace {

constexpr int SHOWN_ERRORS = 5;

// What the daemons, the radios and the log hold came in part from the mesh, and is shown on the
// operator's terminal: an escape sequence in it would act there, and a line break would forge a
// row.

/// The row's tab-separated fields, each made printable, so that the daemon's own layout stays.
Strings printable_fields(std::string_view row) {
  Strings fields;
  for (const auto& field : split(row, '\t')) fields.push_back(printable(field));
  return fields;
}

void print_section(std::string_view title, const Strings& lines) {
  print(concat({"****** ", title, " ******\n", join_lines(lines), "\n"}));
}

Strings describe_system() {
  Strings lines{concat({"Uptime and Load: ", trim_end(query({"uptime"}), "\n")})};
  const auto errors = get_potential_error_messages(SHOWN_ERRORS);
  if (!errors.empty()) lines.emplace_back("Potential error messages:");
  // The tab goes in front after the message was made printable, so the indentation is not subject
  // to that conversion.
  for (const auto& error : errors) lines.push_back("\t" + printable(error));
  return lines;
}

// Returns the rows below the header that starts with "Local IP". `take_line` removes each line it
// returns from `answer`, the header included, so the rest begins at the first row. Without such a
// header the loop uses up the whole answer, and no rows come back.
Strings link_rows(std::string_view answer) {
  while (!answer.empty() && !starts_with(take_line(answer), "Local IP")) continue;
  Strings rows;
  for (const auto& row : split_words(answer, "\n"))
    rows.push_back(join(printable_fields(row), "\t"));
  return rows;
}

bool is_shown(std::string_view line) {
  for (const char* label : {"Mode:", "Tx-Power:", "Signal:", "Bit Rate:", "Hardware:"}) {
    if (starts_with(trim_start(line), label)) return true;
  }
  // The first line about a radio starts with the device, as in `wlan0 ESSID: "mesh"`, so the label
  // is its second word.
  return nth_word(line, 2) == "ESSID:";
}

Strings describe_radios() {
  Strings lines;
  for (const auto& radio : list_wireless_infos()) {
    for (const auto& line : radio.lines) {
      if (is_shown(line)) lines.push_back(printable(line));
      // The "Hardware:" line serves as the anchor for the peer count, which follows directly below
      // it. A radio whose text lacks that line gets no count.
      if (nth_word(line, 1) != "Hardware:") continue;
      lines.push_back("          Associated peers: " + decimal(get_stations(radio.device).count));
    }
  }
  return lines;
}

std::string describe_endpoint(const ServiceRecord& service) {
  return printable(concat({service.host(), ":", service.port()}));
}

std::string describe_gateway(const ServiceRecord& gateway) {
  // A gateway without the detail `public_host` is shown as its host and port, then `via unknown`.
  return concat({describe_endpoint(gateway), " via ",
                 printable(gateway.get_detail("public_host", "unknown"))});
}

/// The services that an optional module's operation lists, or else the line `none`.
Strings describe_connections(std::string_view operation,
                             std::string (*describe)(const ServiceRecord&), const char* none) {
  Strings lines;
  // The operation's output is taken as service names separated by white space. Each becomes a
  // record, and `describe` decides how it reads, so both kinds of connection share this loop.
  for (const auto& name : split_words(call_operation(operation).output)) {
    lines.push_back(describe(ServiceRecord(name)));
  }
  // The placeholder keeps the section from being blank when nothing is connected.
  if (lines.empty()) lines.emplace_back(none);
  return lines;
}

Strings summarize_olsr2_neighbours(std::string_view answer) {
  Strings lines;
  for (const auto& row : split_words(answer, "\n")) {
    auto fields = printable_fields(row);
    // Nine fields make the indexes up to 8 valid. A row with only four gets empty ones, so its
    // metrics come out as `metric_in=` and `metric_out=` with nothing behind them, and surplus
    // fields are dropped.
    fields.resize(9);
    lines.push_back(concat({fields[0], "\tsymmetric=", fields[2], "\tlinkcount=", fields[3],
                            "\tmetric_in=", fields[6], "\tmetric_out=", fields[8]}));
  }
  return lines;
}

}  // namespace

void print_console_summary() {
  print_section("System", describe_system());
  print_section("OLSRv1 Links", link_rows(ask_olsrd("lin").text));
  if (is_qm_module_installed_and_enabled("qm-olsr2")) {
    print_section("OLSRv2 Links", summarize_olsr2_neighbours(ask_olsrd2("nhdpinfo neighbor").text));
  }
  if (const auto radios = describe_radios(); !radios.empty()) print_section("WLAN", radios);
  if (is_qm_module_installed_and_enabled("qm-openvpn")) {
    print_section("OpenVPN connection",
                  describe_connections("get_active_mig_connections", describe_gateway,
                                       "no internet connection"));
  }
  if (is_qm_module_installed_and_enabled("qm-usergw")) {
    print_section("User-Gateway connections",
                  describe_connections("get_active_ugw_connections", describe_endpoint,
                                       "no user gateway connections"));
  }
}

}  // namespace qm
