# 32-bit Windows test programs for the win32 deliverables, run under 32-bit
# wine through the real Windows loader. The -posix flavour gives the test
# framework its std::mutex; the modules under test are not built here but
# taken as the win32 build made them (ORVEL_RDX_DIR).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER i686-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# Test programs run under 32-bit wine, in a prefix of this build tree's own;
# wine shows them the build machine's / as drive Z:.
get_filename_component(ORVEL_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORVEL_WINE_RUN};win32;${CMAKE_BINARY_DIR}/wineprefix")
set(ORVEL_EMULATED_ROOT "Z:")
