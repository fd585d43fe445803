// The steps that the report parts of all packages share. A part writes into the current directory.
#pragma once

#include <string>
#include <string_view>

#include "runtime/text.h"

namespace qm {

/// Writes the program's output to the file; fails when the program does.
void save_output(Strings argv, std::string_view file);

/// The only UCI listing that may go into a report: that of `uci show`, without all lines of the
/// options that hold a secret or a hardware address. Empty when there is no such package.
std::string list_uci_without_secrets(std::string_view package);

/// Prints "<program> <target> - OK" or "<program> <target> - Error" for each of the blank-separated
/// targets. The program is `ping` or `ping6`.
void print_ping_verdicts(std::string_view program, std::string_view targets);

/// Steps that mostly wait for the network, and the file that takes what they print.
struct ReportGroup {
  std::string_view file;
  void (*steps)();
};

/// Runs both groups, each in a copy of this process, beside each other and beside `rest`. Waits for
/// all three. Only a failure of `rest` is passed on.
void run_side_by_side(const ReportGroup& first, const ReportGroup& second,
                      void (*rest)() = nullptr);

}  // namespace qm
