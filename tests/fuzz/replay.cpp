// Stands in for libFuzzer where the compiler has none: runs a target once on each given file.
#include <cstdint>
#include <cstdio>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    std::fprintf(stderr, "%s\n", argv[i]);
    std::FILE* file = std::fopen(argv[i], "rb");
    if (file == nullptr) return 1;
    std::vector<std::uint8_t> input;
    for (int byte = 0; (byte = std::getc(file)) != EOF;) {
      input.push_back(static_cast<std::uint8_t>(byte));
    }
    std::fclose(file);
    // Without spare room, the sanitizer sees a step beyond the input.
    input.shrink_to_fit();
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  return argc > 1 ? 0 : 1;
}
