# The language, warnings and code generation that all targets share.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
# C only where olsrd's headers, which are C and nothing else, have to be included.
set(CMAKE_C_STANDARD 99)
set(CMAKE_C_STANDARD_REQUIRED ON)
set(CMAKE_C_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
set(CMAKE_CXX_VISIBILITY_PRESET hidden)
set(CMAKE_C_VISIBILITY_PRESET hidden)
set(CMAKE_VISIBILITY_INLINES_HIDDEN ON)

set(CMAKE_C_FLAGS_SANITIZE
    "-Og -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=all")
set(CMAKE_CXX_FLAGS_SANITIZE "${CMAKE_C_FLAGS_SANITIZE} -D_GLIBCXX_ASSERTIONS")

include_directories("${PROJECT_SOURCE_DIR}")
add_compile_definitions(_FILE_OFFSET_BITS=64)
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Werror
                    -Wno-psabi -fstack-protector-strong -ffunction-sections -fdata-sections)
add_link_options(LINKER:--gc-sections,--as-needed,-O1,-z,relro,-z,noexecstack)

if(CMAKE_SYSTEM_PROCESSOR STREQUAL "mipsel")
  # The flash is small and compressed, and the node's time goes into starting processes, not into
  # computing. So: the short instructions, and left in an order that repeats and compresses well.
  add_compile_options(-mips16 -fno-schedule-insns -fno-schedule-insns2 -fno-tree-ter
                      -fno-caller-saves -fno-move-loop-invariants -fno-gcse)
  # The board's pages have 4 KiB. The linker would pad every file for the 64 KiB that MIPS allows.
  add_link_options(LINKER:-z,max-page-size=4096)
endif()
