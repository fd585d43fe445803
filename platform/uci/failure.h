// The ways in which a uci command fails.
#pragma once

#include <stdexcept>

namespace qm::uci {

/// Ends one command; its text is what the program prints behind its name.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

constexpr const char* ENTRY_NOT_FOUND = "Entry not found";
constexpr const char* INVALID_ARGUMENT = "Invalid argument";
constexpr const char* IO_ERROR = "I/O error";

}  // namespace qm::uci
