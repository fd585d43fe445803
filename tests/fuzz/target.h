// What every fuzz target provides, and how it states a property.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

/// Aborts, since that is how the fuzzer learns of a fault and comes to keep its input.
#define REQUIRE(property)                                                           \
  do {                                                                              \
    if (!(property)) {                                                              \
      std::fprintf(stderr, "%s:%d: violated: %s\n", __FILE__, __LINE__, #property); \
      std::abort();                                                                 \
    }                                                                               \
  } while (false)

namespace qm {

/// Hands the input to the parsers, and requires of their results what their users rely on.
void fuzz(std::string_view input);

/// Whether the text stays on its line, in a file as on a terminal.
inline bool is_harmless_line(std::string_view text) {
  return std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return c >= ' ' || c == '\t'; });
}

}  // namespace qm

// Each program has one target, so this is compiled once.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qm::fuzz({reinterpret_cast<const char*>(data), size});
  return 0;
}
