# How code and data become the node's packages. Each package is an install component, and every
# build lays each component out below <build>/stage/<component>/ as it will lie on the node.
set(CMAKE_INSTALL_PREFIX "/" CACHE PATH "" FORCE)
set(QM_STAGE_DIR "${CMAKE_BINARY_DIR}/stage")
set(QM_MODULES_DIR usr/lib/quelmar)
set(QM_PACKAGES qm-core qm-certificates qm-openvpn qm-olsr2 olsrd-mod-qmdataservice_light)
# The platform's name for the board's processor carries its core.
string(REGEX REPLACE "^mipsel$" mipsel_24kc QM_ARCHITECTURE "${CMAKE_SYSTEM_PROCESSOR}")

# qm_install_target(TARGET COMPONENT DESTINATION [LIBRARY_DIRS dirs...]): installs a program or
# shared object. It finds the node's own libraries relative to itself, so that a staged or scratch
# root runs as it lies.
function(qm_install_target target component destination)
  cmake_parse_arguments(arg "" "" "LIBRARY_DIRS" ${ARGN})
  foreach(directory IN LISTS arg_LIBRARY_DIRS)
    file(RELATIVE_PATH relative "/${destination}" "/${directory}")
    set_property(TARGET ${target} APPEND PROPERTY INSTALL_RPATH "$ORIGIN/${relative}")
  endforeach()
  install(TARGETS ${target} DESTINATION ${destination} COMPONENT ${component})
  set_property(GLOBAL APPEND PROPERTY QM_STAGED_TARGETS ${target})
endfunction()

# qm_stage_after(TARGET): staging waits for a target whose output is installed by other means.
function(qm_stage_after target)
  set_property(GLOBAL APPEND PROPERTY QM_STAGED_TARGETS ${target})
endfunction()

# qm_install_tree(DIRECTORY COMPONENT): installs a folder that is laid out as on the node, with its
# modes and links. A file NAME.in is installed as NAME, with its @VARIABLES@ filled in.
function(qm_install_tree directory component)
  install(DIRECTORY "${directory}/" DESTINATION . COMPONENT ${component} USE_SOURCE_PERMISSIONS
          PATTERN "*.in" EXCLUDE PATTERN ".keep" EXCLUDE)
  file(GLOB_RECURSE templates CONFIGURE_DEPENDS RELATIVE "${directory}" "${directory}/*.in")
  foreach(template IN LISTS templates)
    string(REGEX REPLACE "\\.in$" "" path "${template}")
    set(filled "${CMAKE_BINARY_DIR}/generated/${component}/${path}")
    configure_file("${directory}/${template}" "${filled}" @ONLY)
    get_filename_component(destination "${path}" DIRECTORY)
    install(DIRECTORY "${CMAKE_BINARY_DIR}/generated/${component}/${destination}/"
            DESTINATION "${destination}" COMPONENT ${component} USE_SOURCE_PERMISSIONS)
  endforeach()
endfunction()

# qm_limit_exports(TARGET): a shared object that exports only our own symbols and misses none.
function(qm_limit_exports target)
  target_link_options(${target} PRIVATE LINKER:--no-undefined,-Bsymbolic-functions
                      "LINKER:--version-script=${PROJECT_SOURCE_DIR}/cmake/exports.map")
endfunction()

# qm_add_module(PACKAGE SOURCE LIBRARIES...): the package's module file, /usr/lib/quelmar/PACKAGE.so.
function(qm_add_module package source)
  add_library(${package} SHARED ${source})
  set_target_properties(${package} PROPERTIES PREFIX "")
  target_link_libraries(${package} PRIVATE ${ARGN} quelmar)
  qm_limit_exports(${package})
  qm_install_target(${package} ${package} ${QM_MODULES_DIR} LIBRARY_DIRS ${QM_MODULES_DIR})
endfunction()

# Lays out every component afresh, so that a file that left the sources leaves the stage too.
function(qm_stage_components)
  set(components ${QM_PACKAGES})
  if(QM_WITH_PLATFORM)
    list(APPEND components platform)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "MinSizeRel")
    set(strip --strip)
  endif()
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf "${QM_STAGE_DIR}")
  foreach(component IN LISTS components)
    list(APPEND commands
         COMMAND ${CMAKE_COMMAND} -E make_directory "${QM_STAGE_DIR}/${component}"
         COMMAND ${CMAKE_COMMAND} --install "${CMAKE_BINARY_DIR}" --component ${component}
                 --prefix "${QM_STAGE_DIR}/${component}" ${strip})
  endforeach()
  add_custom_target(stage ALL ${commands} COMMENT "Laying out the packages" VERBATIM)
  get_property(targets GLOBAL PROPERTY QM_STAGED_TARGETS)
  if(targets)
    add_dependencies(stage ${targets})
  endif()
endfunction()

# Packs the staged packages, with their metadata below packages/, into <build>/ipk/.
function(qm_pack_components)
  set(target "${CMAKE_BINARY_DIR}/ipk")
  set(commands COMMAND ${CMAKE_COMMAND} -E rm -rf "${target}")
  foreach(package IN LISTS QM_PACKAGES)
    list(APPEND commands COMMAND packages/pack packages/${package} "${QM_STAGE_DIR}/${package}"
                                 "${target}" ${QM_VERSION} ${QM_ARCHITECTURE})
  endforeach()
  if(QM_LAB_SITE)
    list(APPEND commands
         COMMAND lab/make-downloads "${CMAKE_BINARY_DIR}" ${QM_VERSION} ${QM_ARCHITECTURE})
  endif()
  add_custom_target(ipk ALL ${commands} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
                    COMMENT "Packing the packages" VERBATIM)
  add_dependencies(ipk stage)
endfunction()

set(CMAKE_INSTALL_MESSAGE NEVER)
