// The ways in which a uci command fails.
#pragma once

#include <stdexcept>
#include <string>

namespace qm::uci {

constexpr const char* ENTRY_NOT_FOUND = "Entry not found";
constexpr const char* INVALID_ARGUMENT = "Invalid argument";
constexpr const char* IO_ERROR = "I/O error";
constexpr const char* PARSE_ERROR = "Parse error";

/// Ends one command; its text, if any, is what the program prints behind its name.
struct Failure : std::runtime_error {
  explicit Failure(const std::string& text, int exit_status = 1)
      : std::runtime_error(text), status(exit_status) {}

  int status;
};

/// The package has no file.
struct MissingPackage : Failure {
  MissingPackage() : Failure(ENTRY_NOT_FOUND) {}
};

}  // namespace qm::uci
