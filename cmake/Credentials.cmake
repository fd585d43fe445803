# Lays out whom a node trusts from the start: the keys of the package repository, and the hash of
# the initial root password.
set(credentials "${CMAKE_BINARY_DIR}/generated/credentials")
file(REMOVE_RECURSE "${credentials}")
file(MAKE_DIRECTORY "${credentials}/keys")

# openssl_filter(INPUT TARGET ARGUMENTS...): the input stays off command lines and off the disk.
function(openssl_filter input target)
  set(ENV{QM_FILTER_INPUT} "${input}")
  execute_process(COMMAND printenv QM_FILTER_INPUT COMMAND "${OPENSSL_PROGRAM}" ${ARGN}
                  OUTPUT_FILE "${credentials}/${target}" COMMAND_ERROR_IS_FATAL ANY)
  unset(ENV{QM_FILTER_INPUT})
endfunction()

# The package manager looks a key up by its number, the eight bytes behind the algorithm's name.
string(REGEX REPLACE " +" ";" package_keys "${SITE_PACKAGE_KEYS}")
foreach(key IN LISTS package_keys)
  openssl_filter("${key}" key base64 -d)
  file(READ "${credentials}/key" number OFFSET 2 LIMIT 8 HEX)
  file(WRITE "${credentials}/keys/${number}" "untrusted comment: Quelmar packages\n${key}\n")
endforeach()
install(DIRECTORY "${credentials}/keys" DESTINATION etc/opkg COMPONENT qm-core)

if(NOT site_root_password STREQUAL "")
  # The only scheme that every build of the router's C library understands.
  openssl_filter("${site_root_password}" initial-password.hash passwd -1 -stdin)
  install(FILES "${credentials}/initial-password.hash" DESTINATION usr/share/quelmar
          PERMISSIONS OWNER_READ OWNER_WRITE COMPONENT qm-core)
endif()
