# The release of the deliverables: orvel_release writes
# orvel-modules-<version>-win32.zip into ORVEL_RELEASE_DIR, with the two
# .rdx files, their .debug files, INSTALL.txt and SHA256SUMS.
set(ORVEL_RELEASE_DIR "${CMAKE_BINARY_DIR}/release" CACHE PATH "Folder the release archive is written to")
# Python's zip writer leaves out the file times that other tools add.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

add_custom_target(orvel_release
  COMMAND ${CMAKE_COMMAND}
    -DVERSION=${PROJECT_VERSION}
    -DPINMARK=$<TARGET_FILE:OrvelPinmark>
    -DTWINFLIP=$<TARGET_FILE:OrvelTwinflip>
    -DOBJDUMP=${CMAKE_OBJDUMP}
    -DPYTHON=${Python3_EXECUTABLE}
    -DINSTALL_TEMPLATE=${PROJECT_SOURCE_DIR}/release/INSTALL.txt.in
    -DRELEASE_DIR=${ORVEL_RELEASE_DIR}
    -P ${CMAKE_CURRENT_LIST_DIR}/make-release-archive.cmake
  DEPENDS OrvelPinmark OrvelTwinflip
  COMMENT "Writing the release archive into ${ORVEL_RELEASE_DIR}"
  VERBATIM)
