# The lab needs the keys behind its site's certificates, so it is built from a site of its own.
execute_process(COMMAND "${PROJECT_SOURCE_DIR}/lab/make-site" "${CMAKE_BINARY_DIR}"
                COMMAND_ERROR_IS_FATAL ANY)
set(QM_SITE_DIR "${CMAKE_BINARY_DIR}/site" CACHE PATH "The network's site folder" FORCE)

file(GLOB lab_site_sources CONFIGURE_DEPENDS lab/site/*.sh lab/make-site lab/ca.sh site/site.conf)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${lab_site_sources})
