#include "runtime/digest.h"

#include <dlfcn.h>

#include "runtime/failure.h"
#include "runtime/text.h"

namespace qm {
namespace {

using Md5Function = unsigned char* (*)(const void* data, std::size_t size, unsigned char* digest);

/// Linking libcrypto would slow down the start of every program, and few need a digest.
Md5Function load_md5() {
  for (const char* name : {"libcrypto.so.3", "libcrypto.so.1.1"}) {
    void* library = ::dlopen(name, RTLD_LAZY);
    void* function = library != nullptr ? ::dlsym(library, "MD5") : nullptr;
    if (function != nullptr) return reinterpret_cast<Md5Function>(function);
  }
  fail("Failed to load libcrypto");
}

}  // namespace

std::string md5_hex(std::string_view text) {
  static const Md5Function md5 = load_md5();
  unsigned char digest[16];
  md5(text.data(), text.size(), digest);
  std::string hex;
  for (const unsigned char byte : digest) {
    hex += HEX_DIGITS[byte >> 4];
    hex += HEX_DIGITS[byte & 15];
  }
  return hex;
}

}  // namespace qm
