#include "status/zero_stream.h"

#include <unistd.h>

#include <string>

#include "runtime/descriptor.h"
#include "runtime/signals.h"

namespace qm {
namespace {

constexpr std::size_t BLOCK_BYTES = 8192;

}  // namespace

void send_zero_stream() {
  const SurvivedSignal broken_pipe(SIGPIPE);
  if (!write_all(STDOUT_FILENO, "Content-Type: application/octet-stream\n\n")) return;
  const std::string zeros(BLOCK_BYTES, '\0');
  while (write_all(STDOUT_FILENO, zeros)) continue;
}

}  // namespace qm
