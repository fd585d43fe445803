// The loader's main routine: decodes the kernel to its load address and starts it.
#include "loader/hardware.h"
#include "loader/lzma.h"
#include "loader/print.h"

namespace qm {

// Addresses that loader.ld defines.
extern "C" {
extern const uint8_t image_start[], stream_start[], stream_end[];
extern Probability probability_area[];
extern uint8_t kernel_start[];
}

namespace {

/// The global area, which the start-up code zeroes.
struct {
  uint32_t remaining_bytes;
  const uint8_t* read_address;
  LzmaProperties properties;
  Probability* probabilities;
  uint32_t output_size;
  uint8_t* kernel;
} globals;

using KernelEntry = void (*)(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3);

[[noreturn]] void fail(const char* reason) {
  loader_printf("%s\nSystem halted!\n", reason);
  halt();
}

uint8_t read_stream_byte() {
  --globals.remaining_bytes;
  return *globals.read_address++;
}

uint32_t read_stream_word() {
  uint32_t word = 0;
  for (int shift = 0; shift < 32; shift += 8) word |= uint32_t{read_stream_byte()} << shift;
  return word;
}

/// False if the stream is shorter than a header.
bool read_header() {
  if (globals.remaining_bytes < LZMA_HEADER_BYTES) return false;
  const uint8_t properties = read_stream_byte();
  read_stream_word();  // the dictionary size: the whole output serves as the dictionary
  globals.output_size = read_stream_word();
  read_stream_word();  // the output size's high half
  if (!is_properties_byte(properties)) fail("Incorrect LZMA stream properties!\n");
  globals.properties = split_properties(properties);
  return true;
}

/// A larger kernel would overwrite the loader while it runs.
bool kernel_fits() {
  return globals.output_size <=
         reinterpret_cast<uintptr_t>(image_start) - reinterpret_cast<uintptr_t>(globals.kernel);
}

bool decode_kernel() {
  return decode_lzma(globals.properties, globals.probabilities, globals.read_address,
                     globals.remaining_bytes, globals.kernel, globals.output_size);
}

}  // namespace

/// Entered from `startup`. The arguments are the boot firmware's, meant for the kernel.
extern "C" [[noreturn]] void loader_main(uint32_t a0, uint32_t a1, uint32_t a2, uint32_t a3) {
  loader_printf("\n\nQuelmar kernel loader for MIPS based SoC\n");
  loader_printf("Board: %s\n", BOARD_NAME);

  globals.kernel = kernel_start;
  globals.probabilities = probability_area;
  globals.read_address = stream_start;
  globals.remaining_bytes = stream_end - stream_start;
  const bool has_header = read_header();

  loader_printf("Decompressing kernel... ");
  if (!has_header || !kernel_fits() || !decode_kernel()) fail("failed, data error!\n");
  loader_printf("done!\n");

  sync_caches(globals.kernel, globals.kernel + globals.output_size);
  loader_printf("Starting kernel at %08x...\n\n", reinterpret_cast<uintptr_t>(globals.kernel));
  reinterpret_cast<KernelEntry>(globals.kernel)(a0, a1, a2, a3);
  halt();
}

}  // namespace qm
