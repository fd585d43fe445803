/*
 * Looks for flash damage in the kernel log, copies a given number of bytes from standard input,
 * and writes an image of the flash partitions to standard output. For the image, the partition
 * list is first turned into a complete sequence of pieces, which are then copied, filled in or
 * skipped one by one. A list that the planning rejects therefore fails before the first byte is
 * out. Progress goes to standard error because the image itself occupies standard output.
 */
#include "status/flash.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "runtime/descriptor.h"
#include "runtime/failure.h"
#include "runtime/files.h"
#include "runtime/process.h"
#include "runtime/text.h"

namespace qm {
namespace {

constexpr std::string_view PARTITION_LIST = "/proc/mtd";
constexpr int DEFAULT_BLOCK_BYTES = 65536;
constexpr int LARGEST_BLOCK_BYTES = 1 << 20;
// Erased flash cells read as ones, so a filled area looks like one that was never written.
constexpr char ERASED_BYTE = '\xFF';

struct Partition {
  std::string device;
  std::int64_t size;
  std::string name;
};

/// One piece of the image, in the order of the chip.
struct Piece {
  // `copied` is read from the device, `erased` is filled in without reading it, and `skipped`
  // appears only in the progress.
  enum Source { copied, erased, skipped };

  std::string progress;
  Source source;
  std::string device;
  std::int64_t size;
};

/// From a line such as: mtd0: 00040000 00010000 "kernel"
std::optional<Partition> parse_partition(std::string_view line) {
  const auto device = before(line, ":");
  // This also drops the list's heading, whose first word is `dev`.
  if (!starts_with(device, "mtd") || !consists_of(device.substr(3), DIGITS)) return std::nullopt;
  return Partition{concat({"/dev/", device}),
                   std::strtoll(std::string(nth_word(line, 2)).c_str(), nullptr, 16),
                   std::string(before(after(line, "\""), "\""))};
}

Piece whole(const Partition& partition, std::string_view label, Piece::Source source) {
  return {concat({source == Piece::skipped ? "Skip: " : "Read: ", label, " (",
                  decimal(partition.size), ")"}),
          source, partition.device, partition.size};
}

/// The writable area lies at the end of the root partition.
Piece read_only_root(const std::optional<Partition>& root, const Partition& writable) {
  if (!root || root->size < writable.size) {
    fail("The partition list has no 'rootfs' that holds 'rootfs_data'");
  }
  // With a `rootfs` of 0x700000 bytes and a `rootfs_data` of 0x200000, the first 0x500000 bytes
  // are read-only. Copying all of `rootfs` would put the writable area, private data included,
  // into the image.
  const auto size = root->size - writable.size;
  return {"Read: root-RO " + decimal(size), Piece::copied, root->device, size};
}

std::vector<Piece> plan_image(std::string_view partition_list, bool include_private) {
  std::vector<Piece> pieces;
  std::optional<Partition> root;
  while (!partition_list.empty()) {
    const auto partition = parse_partition(take_line(partition_list));
    if (!partition) continue;
    if (partition->name == "rootfs") {
      // The root partition is only remembered here. Its pieces follow when `rootfs_data` tells
      // where the writable part begins, so `rootfs` must come first in the list.
      root = partition;
    } else if (partition->name == "rootfs_data") {
      pieces.push_back(read_only_root(root, *partition));
      pieces.push_back(include_private ? whole(*partition, "root-RW", Piece::copied)
                                       : whole(*partition, "root-zero", Piece::erased));
    } else {
      // "firmware" spans the kernel and the root file system, which have partitions of their own.
      const auto source = partition->name == "firmware" ? Piece::skipped : Piece::copied;
      pieces.push_back(whole(*partition, partition->name, source));
    }
  }
  return pieces;
}

/// Prints whole blocks, however the input delivers them. Tells whether it had `size` bytes.
bool print_bytes(int input, std::int64_t size, int block_size) {
  std::string block(block_size, '\0');
  while (size > 0) {
    // The last block is cut to what remains, so nothing beyond `size` is taken from the input:
    // 100000 bytes in blocks of 65536 are read as 65536 and 34464.
    const auto wanted = static_cast<std::size_t>(std::min<std::int64_t>(size, block_size));
    std::size_t filled = 0;
    // A pipe may deliver less than was asked for, so reading goes on until the block is full. The
    // input's end and an error both stop it, and what was read by then is still printed.
    while (filled < wanted) {
      const ssize_t count = ::read(input, &block[filled], wanted - filled);
      if (count <= 0) break;
      filled += count;
    }
    print({block.data(), filled});
    if (filled < wanted) return false;
    size -= filled;
  }
  return true;
}

void print_erased(std::int64_t size) {
  const std::string block(DEFAULT_BLOCK_BYTES, ERASED_BYTE);
  for (; size >= DEFAULT_BLOCK_BYTES; size -= DEFAULT_BLOCK_BYTES) print(block);
  // The rest is shorter than a block: 70000 bytes take one block and then 4464 bytes.
  print({block.data(), static_cast<std::size_t>(size)});
}

void print_copy(const Piece& piece) {
  const auto device = open_file(piece.device, O_RDONLY);
  if (!device) fail_with_errno("read", piece.device);
  if (!print_bytes(device.get(), piece.size, DEFAULT_BLOCK_BYTES)) {
    // Part of the image may be out already, so the failure is what tells the caller that it is
    // incomplete.
    fail(concat({piece.device, " yielded fewer than ", decimal(piece.size), " bytes"}));
  }
}

bool shows_flash_damage(std::string_view kernel_log) {
  while (!kernel_log.empty()) {
    const auto line = take_line(kernel_log);
    if (contains(after(line, "jffs2"), "CRC") || contains(line, "SQUASHFS error")) return true;
  }
  return false;
}

}  // namespace

bool has_flash_or_filesystem_error_indicators() { return shows_flash_damage(query({"dmesg"})); }

void read_data_bytes(std::int64_t size, std::optional<int> block_size) {
  // The lower bound matters most: with a block of 0 bytes the copy loop would never advance. The
  // upper one limits the buffer to 1 MiB.
  const int block = std::clamp(block_size.value_or(DEFAULT_BLOCK_BYTES), 1, LARGEST_BLOCK_BYTES);
  succeeds([=] { print_bytes(STDIN_FILENO, size, block); });
}

void get_flash_backup(std::string_view include_private) {
  const auto partition_list = read_file(PARTITION_LIST);
  if (!partition_list) fail_with_errno("read", PARTITION_LIST);
  // Any text that is not empty includes the private data, even "0".
  for (const auto& piece : plan_image(*partition_list, !include_private.empty())) {
    print_error(piece.progress);
    if (piece.source == Piece::copied) print_copy(piece);
    if (piece.source == Piece::erased) print_erased(piece.size);
  }
}

}  // namespace qm
