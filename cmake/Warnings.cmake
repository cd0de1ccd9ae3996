# The one warning set of the project's own code. zrml_apply_warnings() at the
# end of the top-level CMakeLists.txt gives it to every target defined in the
# source tree, so a new folder or target needs nothing of its own; GoogleTest,
# which cross builds compile from Debian's source, is outside the tree and
# keeps its own flags. Only C++ sources take them (not the Windows resources).
set(ZRML_WARNINGS
    -Wall
    -Wextra
    -Wpedantic
    -Wshadow
    -Wconversion
    -Wsign-conversion
    -Wold-style-cast
    -Wnon-virtual-dtor
    -Woverloaded-virtual
    -Wnull-dereference
    -Wdouble-promotion
    -Wformat=2
    -Wimplicit-fallthrough)
if(ZRML_WERROR)
  list(APPEND ZRML_WARNINGS -Werror)
endif()

function(zrml_apply_warnings_to_dir dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(imported ${target} IMPORTED)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       AND NOT imported)
      target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${ZRML_WARNINGS}>")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    cmake_path(IS_PREFIX CMAKE_SOURCE_DIR "${subdir}" NORMALIZE ours)
    if(ours)
      zrml_apply_warnings_to_dir(${subdir})
    endif()
  endforeach()
endfunction()

function(zrml_apply_warnings)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    zrml_apply_warnings_to_dir(${CMAKE_SOURCE_DIR})
  endif()
endfunction()
