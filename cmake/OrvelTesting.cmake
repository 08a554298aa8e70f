# The test framework, built from source for whichever target this is, and
# orvel_add_suite() for the suites that run against the built modules.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

if(WIN32)
  # Test programs carry their runtime, so wine needs no DLLs beside them.
  set(ORVEL_TEST_LINK_OPTIONS -static -static-libgcc -static-libstdc++)
endif()

# A suite that runs under wine needs the build tree's wine prefix. Making one
# takes wine a while, so one test makes it, once per build tree, before the
# first suite runs; every suite requires it as a fixture, which also makes
# "ctest -R <suite>" create the prefix first.
if(WIN32 AND CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine-run\\.sh")
  add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
  set_tests_properties(wine_prefix PROPERTIES
    FIXTURES_SETUP wine_prefix
    TIMEOUT 900
    LABELS setup)
  add_test(NAME wine_server_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
  set_tests_properties(wine_server_stop PROPERTIES
    FIXTURES_CLEANUP wine_prefix
    LABELS setup)
  set(ORVEL_TEST_FIXTURE wine_prefix)
endif()

# Generous for emulated targets: qemu and wine are many times slower than a
# native run, and a suite that hangs still ends well before CI does.
set(ORVEL_SUITE_TIMEOUT 600)

set(ORVEL_RUN_CHECKED "${CMAKE_CURRENT_LIST_DIR}/run-checked.sh")

# Where the test programs find the modules: beside them, or, where the
# modules are the shipped ones (OrvelShippedModules.cmake), in the win32
# build, named the way the emulator shows that folder.
set(ORVEL_TEST_ENVIRONMENT)
get_target_property(shipped OrvelPinmark IMPORTED)
if(shipped)
  set(ORVEL_TEST_ENVIRONMENT
    "ORVEL_PINMARK_MODULE=${ORVEL_EMULATED_ROOT}$<TARGET_FILE:OrvelPinmark>"
    "ORVEL_TWINFLIP_MODULE=${ORVEL_EMULATED_ROOT}$<TARGET_FILE:OrvelTwinflip>")
endif()

# orvel_add_program_test(TEST (GTEST | SUMMARY_LINE TEXT) [LABELS...]
#                        [ENVIRONMENT VAR=VALUE...] COMMAND TARGET ARGS...):
# a test that runs the program TARGET (under the target's emulator, if any)
# and judges it by its own summary as well as its exit status
# (run-checked.sh): GoogleTest's, or the line TEXT.
function(orvel_add_program_test test)
  cmake_parse_arguments(PARSE_ARGV 1 arg "GTEST" "SUMMARY_LINE" "LABELS;ENVIRONMENT;COMMAND")
  list(POP_FRONT arg_COMMAND program)
  if(arg_GTEST)
    set(summary gtest)
  else()
    set(summary line "${arg_SUMMARY_LINE}")
  endif()
  add_test(NAME ${test}
    COMMAND bash "${ORVEL_RUN_CHECKED}" ${summary} ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:${program}> ${arg_COMMAND})
  set_tests_properties(${test} PROPERTIES TIMEOUT ${ORVEL_SUITE_TIMEOUT} LABELS "${arg_LABELS}")
  orvel_runs_test_programs(${test})
  if(arg_ENVIRONMENT)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${arg_ENVIRONMENT})
  endif()
endfunction()

# orvel_runs_test_programs(TEST): what a test needs that runs this build's
# programs on its modules: where they are, and the wine prefix under wine.
function(orvel_runs_test_programs test)
  if(ORVEL_TEST_ENVIRONMENT)
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT ${ORVEL_TEST_ENVIRONMENT})
  endif()
  if(ORVEL_TEST_FIXTURE)
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED ${ORVEL_TEST_FIXTURE})
  endif()
endfunction()

# orvel_add_suite(NAME SOURCES...): one test program, linked with the host
# layer, run by ctest once (under the target's emulator, if any). The modules
# are found beside the program, or through ORVEL_PINMARK_MODULE and
# ORVEL_TWINFLIP_MODULE.
function(orvel_add_suite name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE orvel_test_common GTest::gmock GTest::gtest_main)
  target_link_options(${name} PRIVATE ${ORVEL_TEST_LINK_OPTIONS})
  add_dependencies(${name} OrvelPinmark OrvelTwinflip)
  orvel_add_program_test(${name} GTEST LABELS suite COMMAND ${name})
  # The i386 Linux build runs every suite a second time, on the shipped .rdx
  # files through the test-only PE loader.
  if(TARGET peloader AND TARGET orvel_shipped_modules)
    add_dependencies(${name} orvel_shipped_modules)
    orvel_add_program_test(${name}_rdx GTEST LABELS suite rdx
      ENVIRONMENT "ORVEL_PINMARK_MODULE=${ORVEL_SHIPPED_PINMARK}" "ORVEL_TWINFLIP_MODULE=${ORVEL_SHIPPED_TWINFLIP}"
      COMMAND ${name})
  endif()
  # The 32-bit Windows build runs every suite a second time with the shipped
  # modules' preferred address ranges taken, so that the Windows loader has
  # to place them elsewhere and apply their base relocations.
  if(WIN32 AND ORVEL_X86_32 AND TARGET orvel_shipped_modules)
    orvel_add_program_test(${name}_away_from_base GTEST LABELS suite away_from_base
      ENVIRONMENT ORVEL_LOAD_AWAY_FROM_BASE=1 COMMAND ${name})
  endif()
endfunction()
