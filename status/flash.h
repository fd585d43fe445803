// The flash chip: signs that it fails, and a raw image for the chip that replaces it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qm {

/// Whether the kernel log tells of a failed checksum or an unreadable root file system.
bool has_flash_or_filesystem_error_indicators();

/// Copies `size` bytes of standard input to standard output, and reads none beyond them. Neither
/// the input's end nor an error is a failure.
void read_data_bytes(std::int64_t size, std::optional<int> block_size);

/// Prints the image, and its progress on standard error. The writable area, with its keys and
/// passwords, comes out erased unless `include_private` is not empty. Fails rather than yield an
/// image with a gap.
void get_flash_backup(std::string_view include_private);

}  // namespace qm
