# The shipped modules: the .rdx files of the win32 build, tested as that build
# made them, byte for byte, by the builds whose programs can load them. The
# 32-bit Windows test build loads them through the real Windows loader under
# wine and builds no modules of its own; the i386 Linux build runs its suites
# a second time on them through the test-only PE loader. Either takes them by
# path (ORVEL_RDX_DIR), so the win32 preset is built first.

if(ORVEL_RDX_DIR)
  set(ORVEL_SHIPPED_PINMARK "${ORVEL_RDX_DIR}/OrvelPinmark.rdx")
  set(ORVEL_SHIPPED_TWINFLIP "${ORVEL_RDX_DIR}/OrvelTwinflip.rdx")
  # Built elsewhere, so a build that tests them stops at once, and says why,
  # when they are missing.
  add_custom_target(orvel_shipped_modules
    COMMAND ${CMAKE_COMMAND} "-DFILES=${ORVEL_SHIPPED_PINMARK};${ORVEL_SHIPPED_TWINFLIP}"
      -P "${CMAKE_CURRENT_LIST_DIR}/require-shipped-modules.cmake"
    VERBATIM)
endif()

# Where the Windows test programs run them: the check that anyone who builds
# the same sources gets the same files, and what two PE readers of others'
# making find in them.
if(ORVEL_RDX_DIR AND WIN32)
  add_test(NAME shipped_modules_reproducible
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/check_deliverables/check_reproducible.sh"
      "${PROJECT_SOURCE_DIR}" "${ORVEL_RDX_DIR}" "${CMAKE_BINARY_DIR}/reproducible")
  set_tests_properties(shipped_modules_reproducible PROPERTIES LABELS deliverables TIMEOUT 1200)
  add_test(NAME shipped_modules_pe_readers
    COMMAND "${PROJECT_SOURCE_DIR}/tools/check_deliverables/check_pe_readers.py"
      "${ORVEL_SHIPPED_PINMARK}" "${ORVEL_SHIPPED_TWINFLIP}")
  set_tests_properties(shipped_modules_pe_readers PROPERTIES LABELS deliverables)
endif()
