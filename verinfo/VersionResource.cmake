# zrml_add_version_resource(<target>)
# Gives an executable the program's version resource, made from VersionInfo.txt:
# on Windows a compiled resource script, elsewhere the binary block embedded in
# the ELF section that TAppVerInfo reads back from the program's own file.
if(WIN32)
  enable_language(RC)
endif()

function(zrml_add_version_resource target)
  set(table ${ZRML_VERSION_TABLE})
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_version)
  if(WIN32)
    set(out ${dir}/version.rc)
    set(option --rc)
  else()
    set(out ${dir}/version_resource.cpp)
    set(option --cpp)
  endif()
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND zrml_make_version_resource ${table} ${option} ${out}
    DEPENDS zrml_make_version_resource ${table}
    COMMENT "Version resource for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
