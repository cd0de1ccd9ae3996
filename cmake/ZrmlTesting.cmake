# zrml_add_test(<name> SOURCES ... [LIBS ...] [QT])
# One GoogleTest program registered with CTest. QT tests run on the offscreen
# platform, with message boxes in test mode (see tests/support/QtTestMain.cpp).
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest is packaged for the target: build it from Debian's source.
  set(ZRML_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source for cross builds")
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZRML_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()
include(GoogleTest)

# zrml_host_path(<var> <path>): path as the test programs see it. A Windows
# test runs under Wine, which shows the Linux file system as drive Z:.
function(zrml_host_path var path)
  if(WIN32 AND CMAKE_CROSSCOMPILING)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${var} "${path}" PARENT_SCOPE)
endfunction()

if(WIN32 AND CMAKE_CROSSCOMPILING)
  # The real Windows 7-Zip, unpacked by scripts/fetch-7zip-windows.sh.
  set(ZRML_WIN_7ZIP_DIR ${CMAKE_BINARY_DIR}/7-Zip CACHE PATH "Folder of the Windows 7z.exe for the tests")
endif()

function(zrml_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  if(T_QT AND NOT ZRML_BUILD_GUI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  zrml_add_manifest(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zrml_testsupport GTest::gtest)
  if(T_QT)
    # GUI tests share one application object, made by zrml_qttest_main.
    target_link_libraries(${name} PRIVATE zrml_qttest_main Qt6::Test Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  add_dependencies(${name} zrml_standin7z)
  zrml_host_path(source "${CMAKE_SOURCE_DIR}")
  zrml_host_path(binary "${CMAKE_BINARY_DIR}")
  zrml_host_path(standin "${CMAKE_BINARY_DIR}/tests/support/zrml_standin7z${CMAKE_EXECUTABLE_SUFFIX}")
  # No ZRML_FIXTURES here: the caller's, when set, names the real missions
  # (tests/support/TestSupport.h).
  set(env "QT_QPA_PLATFORM=offscreen" "ZRML_SOURCE_DIR=${source}" "ZRML_BINARY_DIR=${binary}"
      "ZRML_STANDIN=${standin}")
  if(ZRML_WIN_7ZIP_DIR)
    zrml_host_path(sevenzip "${ZRML_WIN_7ZIP_DIR}/7z.exe")
    list(APPEND env "ZRML_7ZIP=${sevenzip}")
  endif()
  if(T_QT)
    # Qt and fontconfig keep caches until exit; leak reports there are noise.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  if(CMAKE_CROSSCOMPILING)
    # Under the emulator (Wine) every program start costs a good part of a
    # second: one ctest test per program, not per case.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
    return()
  endif()
  # Every case is a test of its own in ctest, listed when ctest starts. The
  # properties are set by a script of our own read after the listing: the
  # listing's own PROPERTIES would split the environment list apart.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\" TIMEOUT 600)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()
