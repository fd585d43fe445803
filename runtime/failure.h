// The two ways in which an operation ends its program early.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "runtime/export.h"

namespace qm {

/// A step failed. Unless someone catches it, the program logs its error context and ends with
/// `status()`. The message, which may be empty, tells the operator why.
class QM_EXPORT Failure : public std::runtime_error {
 public:
  explicit Failure(const std::string& message, int status = 1);
  ~Failure() override;
  int status() const { return status_; }

 private:
  int status_;
};

/// A failure that has been reported already: the program ends without logging its error context.
class QM_EXPORT ReportedFailure : public Failure {
 public:
  explicit ReportedFailure(int status = 1);
  ~ReportedFailure() override;
};

/// A call of one of the operator's tools whose arguments do not fit. The tool answers it with its
/// usage.
class QM_EXPORT WrongUsage : public Failure {
 public:
  explicit WrongUsage(const std::string& message = "");
  ~WrongUsage() override;
};

/// Throws a `Failure`.
[[noreturn]] void fail(std::string_view message);

/// Throws the `Failure` "Failed to <action> <subject>: <the text of errno>".
[[noreturn]] void fail_with_errno(std::string_view action, std::string_view subject);

/// Runs `step` and tells whether it ended without a `Failure`.
template <typename Step>
bool succeeds(const Step& step) {
  try {
    step();
    return true;
  } catch (const Failure&) {
    return false;
  }
}

}  // namespace qm
