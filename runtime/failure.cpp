#include "runtime/failure.h"

#include <cerrno>
#include <cstring>

#include "runtime/text.h"

namespace qm {

Failure::Failure(const std::string& message, int status)
    : std::runtime_error(message), status_(status) {}
Failure::~Failure() = default;

ReportedFailure::ReportedFailure(int status) : Failure("", status) {}
ReportedFailure::~ReportedFailure() = default;

WrongUsage::WrongUsage(const std::string& message) : Failure(message) {}
WrongUsage::~WrongUsage() = default;

void fail(std::string_view message) { throw Failure(std::string(message)); }

void fail_with_errno(std::string_view action, std::string_view subject) {
  const char* reason = std::strerror(errno);
  fail(concat({"Failed to ", action, " ", subject, ": ", reason}));
}

}  // namespace qm
