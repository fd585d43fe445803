// Directories of executable parts: cron jobs, boot jobs, change hooks and extension points.
#pragma once

#include <string_view>

#include "runtime/text.h"

namespace qm {

/// The paths of the executable files whose names hold only letters, digits, "_" and "-", in byte
/// order. A missing directory has none.
Strings get_parts_dir_files(std::string_view directory);

/// Runs every part with the arguments, one after the other, whether or not one fails.
void run_parts(std::string_view directory, const Strings& arguments = {});

}  // namespace qm
