// Decodes the stream of a boot image with the loader's decoder, and prints the kernel.
#include <sys/mman.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "loader/lzma.h"

namespace qm {
namespace {

constexpr size_t OUTPUT_SIZE_OFFSET = 5;
constexpr size_t AREA_BYTES = 32 << 20;

/// The loader has plain RAM, and xz reuses a small window. With small pages, the faults on a whole
/// kernel would be measured as if they were decoding.
uint8_t* new_area() {
  void* area =
      mmap(nullptr, AREA_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (area == MAP_FAILED) return nullptr;
  madvise(area, AREA_BYTES, MADV_HUGEPAGE);
  return static_cast<uint8_t*>(area);
}

bool decode(std::FILE* input, std::FILE* output) {
  uint8_t* stream = new_area();
  uint8_t* kernel = new_area();
  if (stream == nullptr || kernel == nullptr) return false;

  const size_t stream_size = std::fread(stream, 1, AREA_BYTES, input);
  uint32_t size = 0;
  std::memcpy(&size, stream + OUTPUT_SIZE_OFFSET, sizeof size);
  if (stream_size < LZMA_HEADER_BYTES || !is_properties_byte(stream[0]) || size > AREA_BYTES) {
    return false;
  }

  const LzmaProperties properties = split_properties(stream[0]);
  std::vector<Probability> probabilities(probability_count(properties));
  return decode_lzma(properties, probabilities.data(), stream + LZMA_HEADER_BYTES,
                     stream_size - LZMA_HEADER_BYTES, kernel, size) &&
         std::fwrite(kernel, 1, size, output) == size;
}

}  // namespace
}  // namespace qm

int main() {
  if (qm::decode(stdin, stdout)) return 0;
  std::fputs("decode_kernel: the input is not the stream of a boot image\n", stderr);
  return 1;
}
