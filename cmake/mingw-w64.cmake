# Cross build for Windows x64 with Debian's mingw-w64 (posix-threads g++):
#   cmake --preset win64   (the tests; win64-release: the download's build), or
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# Everything but the Qt window is built, tests included. Each exe is linked
# statically, so it runs without the compiler's DLLs beside it. Programs built
# here run on this machine under Wine, in a prefix of the build's own (see
# scripts/wine-run.sh): ctest runs the tests that way, and the build runs its
# version-resource generator that way.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;${CMAKE_BINARY_DIR}/wine)
set(ZRML_BUILD_GUI OFF CACHE BOOL "" FORCE)
set(ZRML_BUILD_BENCH OFF CACHE BOOL "" FORCE)
