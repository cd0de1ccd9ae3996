# zrml_add_manifest(<target>)
# Gives a Windows executable the program's application manifest: it runs as
# the invoking user (no elevation prompt), and its ANSI code page is UTF-8, so
# that a narrow path means the same to std::filesystem (which reads narrow
# text as UTF-8) and to the ...A calls of the Win32 layer. Honoured by
# Windows 10 1903 and later and by Wine; elsewhere a no-op.
set(ZRML_MANIFEST_FILE ${CMAKE_BINARY_DIR}/zorvelt-rml.manifest)
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/resources/zorvelt-rml.manifest ${ZRML_MANIFEST_FILE} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/platform/win32/resources/manifest.rc.in ${CMAKE_BINARY_DIR}/manifest.rc @ONLY)

function(zrml_add_manifest target)
  if(WIN32)
    target_sources(${target} PRIVATE ${CMAKE_BINARY_DIR}/manifest.rc)
    set_source_files_properties(${CMAKE_BINARY_DIR}/manifest.rc PROPERTIES OBJECT_DEPENDS ${ZRML_MANIFEST_FILE})
  endif()
endfunction()
