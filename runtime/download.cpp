#include "runtime/download.h"

#include "runtime/failure.h"
#include "runtime/library.h"
#include "runtime/process.h"

namespace qm {

std::string http_request(const Strings& arguments) {
  if (arguments.empty()) fail("No URL given");
  std::optional<Answer> first;
  succeeds([&] { first = call_if_available("https_request_quelmar", arguments); });
  if (first && first->yes) return std::move(first->output);

  Strings argv{"wget", "-q", "-O", "-"};
  append(argv, arguments);
  return Command(argv).capture_output().check().output;
}

std::optional<std::string> try_http_request(std::string_view url) {
  std::optional<std::string> body;
  succeeds([&] { body = http_request({std::string(url)}); });
  return body;
}

}  // namespace qm
