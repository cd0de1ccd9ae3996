# zrml_add_test(<name> SOURCES ... [LIBS ...] [QT])
# One GoogleTest program registered with CTest. QT tests run on the offscreen
# platform, with message boxes in test mode (see tests/support/QtTestMain.cpp).
find_package(GTest REQUIRED)
include(GoogleTest)

function(zrml_add_test name)
  cmake_parse_arguments(T "QT" "" "SOURCES;LIBS" ${ARGN})
  if(T_QT AND NOT ZRML_BUILD_GUI)
    return()
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} zrml_testsupport GTest::gtest)
  if(T_QT)
    # GUI tests share one application object, made by zrml_qttest_main.
    target_link_libraries(${name} PRIVATE zrml_qttest_main Qt6::Test Qt6::Widgets)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(env "QT_QPA_PLATFORM=offscreen" "ZRML_FIXTURES=${ZRML_FIXTURES_DIR}"
      "ZRML_SOURCE_DIR=${CMAKE_SOURCE_DIR}" "ZRML_BINARY_DIR=${CMAKE_BINARY_DIR}")
  if(T_QT)
    # Qt and fontconfig keep caches until exit; leak reports there are noise.
    list(APPEND env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # Every case is a test of its own in ctest, listed when ctest starts. The
  # properties are set by a script of our own read after the listing: the
  # listing's own PROPERTIES would split the environment list apart.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST TEST_LIST ${name}_TESTS)
  set(props ${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake)
  file(WRITE ${props} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES ENVIRONMENT \"${env}\" TIMEOUT 600)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${props})
endfunction()
