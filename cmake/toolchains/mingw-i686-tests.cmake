# 32-bit Windows test programs for the win32 deliverables, run under 32-bit
# wine through the real Windows loader: the deliverables' target, with the
# -posix flavour, which gives the test framework its std::mutex. The modules
# under test are not built here but taken as the win32 build made them
# (ORVEL_RDX_DIR).
include(${CMAKE_CURRENT_LIST_DIR}/mingw-i686.cmake)
set(CMAKE_C_COMPILER i686-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER i686-w64-mingw32-g++-posix)
# Test programs run under 32-bit wine, in a prefix of this build tree's own;
# wine shows them the build machine's / as drive Z:.
get_filename_component(ORVEL_WINE_RUN "${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR "${ORVEL_WINE_RUN};win32;${CMAKE_BINARY_DIR}/wineprefix")
set(ORVEL_EMULATED_ROOT "Z:")
