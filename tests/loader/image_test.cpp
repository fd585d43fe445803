// scripts/image, and its images on an emulated board.
#include <elf.h>
#include <gmock/gmock.h>

#include <cstring>
#include <filesystem>

#include "runtime/files.h"
#include "runtime/process.h"
#include "tests/loader/emulator.h"

namespace qm {
namespace {

using namespace std::string_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr uint32_t MAX_KERNEL_BYTES = 0x1FFF000;
const std::string BANNER =
    "\n\r\n\rQuelmar kernel loader for MIPS based SoC\n\rBoard: RouterBOARD M11G\n\r";
const std::string DECODED = BANNER + "Decompressing kernel... done!\n\r";
const std::string STARTED = DECODED + "Starting kernel at 80001000...\n\r\n\r";
const std::string HALTED = "\n\rSystem halted!\n\r";
const std::string DATA_ERROR = BANNER + "Decompressing kernel... failed, data error!\n\r" + HALTED;

template <typename Record>
Record record_at(const std::string& file, size_t offset) {
  Record record;
  std::memcpy(&record, file.substr(offset, sizeof record).data(), sizeof record);
  return record;
}

Elf32_Phdr program_header(const std::string& image) {
  return record_at<Elf32_Phdr>(image, record_at<Elf32_Ehdr>(image, 0).e_phoff);
}

std::string segment_of(const std::string& image) {
  return image.substr(program_header(image).p_offset, program_header(image).p_filesz);
}

/// Finds the header by its properties byte and its dictionary size of 2 MiB.
size_t stream_offset(const std::string& segment) { return segment.find("\x6D\0\0\x20\0"s); }

uint32_t line_end(size_t address) { return static_cast<uint32_t>((address + 31) / 32 * 32); }

uint32_t global_area(const std::string& segment) {
  return line_end(LINK_ADDRESS + segment.size()) + 512 * 1024;
}

std::string announcing(uint64_t size, std::string segment) {
  std::memcpy(&segment[stream_offset(segment) + 5], &size, sizeof size);
  return segment;
}

std::string with_properties(char byte, std::string segment) {
  segment[stream_offset(segment)] = byte;
  return segment;
}

class Image : public testing::Test {
 protected:
  std::string path(const std::string& name) const { return folder.path() + "/" + name; }

  Outcome run_here(const Strings& command, std::string_view input = "") {
    Strings argv{"env", "--chdir", folder.path(), "LC_ALL=C"};
    append(argv, command);
    return Command(argv).input(input).capture_output().capture_errors().run();
  }

  Outcome run_script(const std::string& kernel_name, const std::string& image_name) {
    return run_here({QM_SOURCE_DIR "/scripts/image", kernel_name, image_name});
  }

  std::string image_of(const std::string& flat_kernel) {
    write_file(path("kernel"), flat_kernel);
    const Outcome result = run_script("kernel", "image");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output + result.errors, "");
    return read_text(path("image"));
  }

  /// The script itself makes only sound streams.
  Outcome link_around(const std::string& stream) {
    write_file(path("kernel.lzma"), stream);
    return run_here({"bash", "-ec", ". $0/common.sh; . $0/image.sh; select_board m11g; link_image",
                     QM_SOURCE_DIR "/scripts/lib"});
  }

  std::string segment_around(const std::string& stream) {
    EXPECT_EQ(link_around(stream).errors, "");
    return segment_of(read_text(path("image.elf")));
  }

  const TemporaryPath folder{"/tmp/image-test.", TemporaryPath::directory};
  /// MIPS code that ends one byte into a cache line.
  const std::string kernel = read_text("/usr/mipsel-linux-gnu/lib/libm.so.6").substr(0, 100'001);
};

TEST_F(Image, IsTheElfFileThatTheBootFirmwareLoads) {
  const std::string image = image_of(kernel);
  const auto header = record_at<Elf32_Ehdr>(image, 0);
  EXPECT_EQ(image.substr(0, 6), "\177ELF\1\1");  // 32 bits, little-endian
  EXPECT_EQ(
      std::tuple(header.e_type, header.e_machine, header.e_flags, header.e_entry, header.e_phnum),
      std::tuple(ET_EXEC, EM_MIPS, 0U, LOAD_ADDRESS, 1));
  const Elf32_Phdr load = program_header(image);
  const uint32_t size = load.p_filesz;
  EXPECT_EQ(std::tuple(load.p_type, load.p_offset, load.p_vaddr, load.p_paddr, load.p_memsz,
                       load.p_flags, load.p_align),
            std::tuple(1U, 0x1000U, LOAD_ADDRESS, LOAD_ADDRESS, size, 5U, 0x1000U));

  char symbols[200];
  std::snprintf(symbols, sizeof symbols,
                "%08x T _binary_loader_bin_end\n%08x A _binary_loader_bin_size\n"
                "80001000 T _binary_loader_bin_start\n80001000 T startup\n",
                LOAD_ADDRESS + size, size);
  EXPECT_EQ(run_here({"nm", "image"}).output, symbols);

  // xz refuses a stream whose size is wrong, or which anything follows.
  const std::string segment = segment_of(image);
  const std::string stream = segment.substr(stream_offset(segment));
  EXPECT_EQ(record_at<uint64_t>(stream, 5), kernel.size());
  const Outcome unpacked = run_here({"xz", "--decompress", "--format=lzma"}, stream);
  EXPECT_TRUE(unpacked.status == 0 && unpacked.output == kernel);

  write_file(path("another name"), kernel);
  run_script("another name", "-again");
  EXPECT_TRUE(read_text(path("-again")) == image) << "the same kernel must give the same bytes";
}

TEST_F(Image, AddsAtMost8KiBToTheStream) { EXPECT_LE(segment_around("").size(), 8192U); }

TEST_F(Image, IsNotMadeFromAnUnusableKernel) {
  write_file(path("empty"), "");
  write_file(path("huge"), "");
  std::filesystem::resize_file(path("huge"), MAX_KERNEL_BYTES + 1);
  write_file(path("image"), "older");
  const std::pair<const char*, const char*> cases[] = {
      {"missing", "cannot read the kernel 'missing'"},
      {"empty", "the kernel 'empty' is empty"},
      {"huge", "would not fit: it has 33550337 bytes"},
      {"image", "would replace the kernel"},
  };
  for (const auto& [name, message] : cases) {
    const Outcome result = run_script(name, "image");
    EXPECT_EQ(result.status, 1) << name;
    EXPECT_THAT(result.errors, HasSubstr(message));
    EXPECT_EQ(read_text(path("image")), "older");
  }
}

TEST_F(Image, IsNotMadeWhenItWouldOverlapItsOwnCopy) {
  const Outcome result = link_around(std::string(MAX_KERNEL_BYTES, 'x'));
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.errors, HasSubstr("the compressed image would not fit"));
}

TEST_F(Image, MovesItselfDecodesTheKernelAndStartsIt) {
  const std::string segment = segment_of(image_of(kernel));
  const Boot run = boot(segment);
  EXPECT_EQ(run.console, STARTED);
  ASSERT_EQ(run.end, Boot::End::entered_kernel);
  EXPECT_TRUE(run.bytes_at(LOAD_ADDRESS, kernel.size() + 1) == kernel + UNTOUCHED);
  EXPECT_EQ(run.arguments, FIRMWARE_ARGUMENTS);
  EXPECT_EQ(run.status_register, 0x10000000U);

  const uint32_t globals = global_area(segment);
  EXPECT_TRUE(run.bytes_at(LINK_ADDRESS, segment.size()) == segment);
  EXPECT_THAT(run.cache_sweeps,
              ElementsAre(CacheSweep{LINK_ADDRESS, globals, 0},
                          CacheSweep{LOAD_ADDRESS, line_end(LOAD_ADDRESS + kernel.size()),
                                     DECODED.size()}));

  const uint32_t stack_top = globals + 32 + 8 * 1024;
  const size_t body = stream_offset(segment) + 13;
  std::vector<size_t> words;
  for (uint32_t i = 0; i < 8; ++i) words.push_back(run.word_at(globals + 4 * i));
  EXPECT_THAT(words, ElementsAre(segment.size() - body, LINK_ADDRESS + body, 1, 2, 2, stack_top,
                                 kernel.size(), LOAD_ADDRESS));
  EXPECT_THAT(stack_top - run.stack_pointer, testing::AllOf(testing::Ge(16U), testing::Lt(1024U)));
  EXPECT_LT(run.word_at(stack_top + 4 * 7989), 2048U) << "the last probability";
  EXPECT_EQ(run.bytes_at(stack_top + 4 * 7990, 1)[0], UNTOUCHED);
}

TEST_F(Image, StaysInPlaceWhenStartedAtItsLinkAddress) {
  const Boot run = boot(segment_of(image_of("tiny")), LINK_ADDRESS);
  EXPECT_EQ(run.console, STARTED);
  EXPECT_EQ(run.bytes_at(LOAD_ADDRESS, 4), "tiny");
  EXPECT_THAT(run.cache_sweeps,
              ElementsAre(CacheSweep{LOAD_ADDRESS, LOAD_ADDRESS + 32, DECODED.size()}));
}

TEST_F(Image, AcceptsUnusualHeaders) {
  const std::string segment = segment_of(image_of("k"));
  const struct {
    const char* name;
    std::string segment;
    uint32_t swept_bytes;
  } cases[] = {
      {"the highest properties", with_properties('\xE0', segment), 32},
      {"a size beyond 32 bits", announcing(0xFFFFFFFF'00000001, segment), 32},
      {"no output", announcing(0, segment), 0},
      {"an end marker long before the largest size", announcing(MAX_KERNEL_BYTES, segment),
       MAX_KERNEL_BYTES},
  };
  for (const auto& [name, unusual, swept_bytes] : cases) {
    SCOPED_TRACE(name);
    const Boot run = boot(unusual, LINK_ADDRESS);
    EXPECT_EQ(run.console, STARTED);
    EXPECT_EQ(run.bytes_at(LOAD_ADDRESS, 1)[0], swept_bytes == 0 ? UNTOUCHED : 'k');
    EXPECT_EQ(run.cache_sweeps.empty() ? 0 : run.cache_sweeps.back().end - LOAD_ADDRESS,
              swept_bytes);
  }
}

TEST_F(Image, HaltsOnABadStream) {
  const std::string segment = segment_of(image_of(kernel));
  const std::string stream = segment.substr(stream_offset(segment));
  const struct {
    const char* name;
    std::string segment;
    std::string console;
  } cases[] = {
      {"bad properties", with_properties('\xE1', segment),
       BANNER + "Incorrect LZMA stream properties!\n\r" + HALTED},
      {"an oversized header", announcing(MAX_KERNEL_BYTES + 1, segment), DATA_ERROR},
      {"a size left open", announcing(UINT64_MAX, segment), DATA_ERROR},
      {"a cut stream", segment_around(stream.substr(0, stream.size() / 2)), DATA_ERROR},
      {"a cut header", segment_around(stream.substr(0, 12)), DATA_ERROR},
  };
  for (const auto& [name, bad, console] : cases) {
    SCOPED_TRACE(name);
    const Boot run = boot(bad);
    EXPECT_EQ(run.console, console);
    EXPECT_EQ(run.end, Boot::End::halted);
    EXPECT_TRUE(run.bytes_at(LINK_ADDRESS, bad.size()) == bad);
  }
}

TEST_F(Image, ZeroesItsGlobalAreaWhereverItStarts) {
  const std::string segment = segment_around("");
  for (const uint32_t start : {LOAD_ADDRESS, LINK_ADDRESS}) {
    const Boot run = boot(segment, start);
    EXPECT_EQ(run.bytes_at(global_area(segment) + 8, 12), std::string(12, '\0'))
        << "lc, lp and pb, which no header has set, after a start at " << std::hex << start;
  }
}

}  // namespace
}  // namespace qm
