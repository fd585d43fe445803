# qm_install_catalogue(SOURCE NAME COMPONENT): compiles LANGUAGE.po into the web framework's
# catalogue NAME.LANGUAGE.lmo, and installs that.
find_program(QM_LUA lua5.1 REQUIRED)

function(qm_install_catalogue source name component)
  get_filename_component(language "${source}" NAME_WE)
  set(compiler "${PROJECT_SOURCE_DIR}/platform/web/compile_catalogue.lua")
  set(catalogue "${CMAKE_CURRENT_BINARY_DIR}/${name}.${language}.lmo")
  add_custom_command(OUTPUT "${catalogue}" VERBATIM
    COMMAND "${QM_LUA}" "${compiler}" "${source}" "${catalogue}"
    DEPENDS "${source}" "${compiler}" "${PROJECT_SOURCE_DIR}/platform/files/usr/lib/lua/luci/lmo.lua")
  add_custom_target(catalogue_${name}_${language} DEPENDS "${catalogue}")
  qm_stage_after(catalogue_${name}_${language})
  install(FILES "${catalogue}" DESTINATION usr/lib/lua/luci/i18n COMPONENT ${component})
endfunction()
