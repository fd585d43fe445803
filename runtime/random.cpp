#include "runtime/random.h"

#include <fcntl.h>
#include <unistd.h>

#include "runtime/descriptor.h"
#include "runtime/failure.h"

namespace qm {

std::int64_t get_random(std::int64_t range) {
  if (range < 1) fail("The range of a random number must be positive");
  // Unlike getrandom, the device never blocks on a freshly booted board.
  const Descriptor source(::open("/dev/urandom", O_RDONLY | O_CLOEXEC));
  std::uint64_t bits = 0;
  if (::read(source.get(), &bits, sizeof bits) != sizeof bits) {
    fail_with_errno("read", "/dev/urandom");
  }
  return static_cast<std::int64_t>(1000000 + bits % 1000000) % range;
}

}  // namespace qm
