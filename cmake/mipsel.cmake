# Debian's cross compiler for the board's processor. scripts/setup unpacks the MIPS libraries that
# the packages link into build/deps/mipsel.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR mipsel)
set(CMAKE_C_COMPILER mipsel-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER mipsel-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE mipsel-linux-gnu)

get_filename_component(QM_MIPS_ROOT "${CMAKE_CURRENT_LIST_DIR}/../build/deps/mipsel" ABSOLUTE)
set(CMAKE_FIND_ROOT_PATH "${QM_MIPS_ROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
