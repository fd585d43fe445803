# olsrd's headers, as olsrd's own build gives them to a plugin: four folders of its source tree.
# The stand-in's tree is laid out the same way, so the lab compiles a plugin as a router would.
set(QM_OLSRD_STAND_IN "${PROJECT_SOURCE_DIR}/platform/olsr/tree")

# qm_use_olsrd_headers(TARGET TREE): the daemon's headers are C, and not ours to warn about.
function(qm_use_olsrd_headers target tree)
  if(NOT EXISTS "${tree}/src/olsrd_plugin.h")
    message(FATAL_ERROR "${tree} is no olsrd source tree: it has no src/olsrd_plugin.h")
  endif()
  target_include_directories(${target} SYSTEM PRIVATE "${tree}/src" "${tree}/lib"
                             "${tree}/lib/pud/nmealib/include" "${tree}/lib/pud/wireformat/include")
endfunction()
