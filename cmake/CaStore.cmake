# Checks the site's five CA certificates, and lays out the node's CA store from them: the
# certificates, their hash links and the bundle that servers are checked against.
find_program(OPENSSL_PROGRAM openssl REQUIRED)
set(ca_store "${CMAKE_BINARY_DIR}/generated/quelmar-ca")
file(REMOVE_RECURSE "${ca_store}")

# ca_openssl(ROLE COMPLAINT ARGUMENTS...): runs openssl on the role's file, and sets ca_output.
function(ca_openssl role complaint)
  set(file "${QM_SITE_DIR}/ca/${role}.pem")
  execute_process(COMMAND "${OPENSSL_PROGRAM}" ${ARGN} "${file}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${file} ${complaint}.\n${errors}")
  endif()
  set(ca_output "${output}" PARENT_SCOPE)
endfunction()

# add_ca(ROLE): sets ca_pem_ROLE, and ca_described_ROLE, which has comment lines in front.
function(add_ca role)
  set(file "${QM_SITE_DIR}/ca/${role}.pem")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "The site folder '${QM_SITE_DIR}' has no ca/${role}.pem.")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${file}")
  file(STRINGS "${file}" blocks REGEX "-----BEGIN ")
  if(NOT blocks STREQUAL "-----BEGIN CERTIFICATE-----")
    message(FATAL_ERROR "${file} must hold one PEM certificate and nothing else.")
  endif()

  ca_openssl(${role} "is not a certificate"
             x509 -subject_hash -subject_hash_old -subject -ext basicConstraints -in)
  if(NOT ca_output MATCHES "^([0-9a-f]+)\n([0-9a-f]+)\n([^\n]*)\n.*CA:TRUE[^\n]*\n(-----BEGIN.*)$")
    message(FATAL_ERROR "${file} is not the certificate of a CA.")
  endif()
  set(name "quelmar-${role}_2013.pem")
  file(WRITE "${ca_store}/${name}" "${CMAKE_MATCH_4}")
  foreach(hash IN ITEMS ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
    if(EXISTS "${ca_store}/${hash}.0")
      message(FATAL_ERROR "${file} has the same subject hash as another CA.")
    endif()
    file(CREATE_LINK "${name}" "${ca_store}/${hash}.0" SYMBOLIC)
  endforeach()
  set(ca_pem_${role} "${CMAKE_MATCH_4}" PARENT_SCOPE)
  set(ca_described_${role} "# Quelmar ${role} CA\n# ${CMAKE_MATCH_3}\n${CMAKE_MATCH_4}"
      PARENT_SCOPE)

  # The same sources must build on any day, so the dates are left to the node.
  ca_openssl(${role} "was not issued by the root CA" verify -no_check_time -check_ss_sig
             -trusted "${QM_SITE_DIR}/ca/root.pem")
endfunction()

foreach(role IN ITEMS root server client vpn-user vpn-ugw)
  add_ca(${role})
endforeach()
file(WRITE "${ca_store}/quelmar-server_bundle.pem" "${ca_pem_server}${ca_pem_root}")
# Older firmware kept its CA certificates here. A migration deletes the file at every boot.
set(ca_legacy_copy "${CMAKE_BINARY_DIR}/generated/quelmar-ca.crt")
file(WRITE "${ca_legacy_copy}" "${ca_described_server}${ca_described_root}")

if(NOT CMAKE_SCRIPT_MODE_FILE)
  install(DIRECTORY "${ca_store}" DESTINATION etc/ssl/certs COMPONENT qm-certificates)
  install(FILES "${ca_legacy_copy}" DESTINATION etc/openvpn/quelmar_user COMPONENT qm-openvpn)
endif()
