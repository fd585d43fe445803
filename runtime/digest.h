// Digests, by libcrypto.
#pragma once

#include <string>
#include <string_view>

namespace qm {

/// The MD5 digest as 32 lowercase hexadecimal digits. It names things; it proves nothing.
std::string md5_hex(std::string_view text);

}  // namespace qm
