# cmake -DVERSION=... -DPINMARK=... -DTWINFLIP=... -DOBJDUMP=... -DPYTHON=...
#       -DINSTALL_TEMPLATE=... -DRELEASE_DIR=... -P make-release-archive.cmake
#
# Writes RELEASE_DIR/orvel-modules-VERSION-win32.zip: one folder of the same
# name holding the modules, their .debug files, INSTALL.txt and SHA256SUMS.
# INSTALL.txt states the oldest Windows version as the modules' PE headers
# declare it, so that it cannot say otherwise, and each module's build ID as
# its CodeView entry holds it.
set(name "orvel-modules-${VERSION}-win32")
set(stage "${RELEASE_DIR}/${name}")
file(REMOVE_RECURSE "${stage}")
file(MAKE_DIRECTORY "${stage}")

# Windows names for the versions that a PE header can declare.
set(windows_4.0 "95 and Windows NT 4.0")
set(windows_5.0 "2000")
set(windows_5.1 "XP")
set(windows_6.0 "Vista")
set(windows_6.1 "7")

set(declared "")
set(files "")
foreach(module "${PINMARK}" "${TWINFLIP}")
  get_filename_component(file "${module}" NAME)
  foreach(part "" ".debug")
    if(NOT EXISTS "${module}${part}")
      message(FATAL_ERROR "${module}${part} is missing")
    endif()
    file(COPY "${module}${part}" DESTINATION "${stage}")
    list(APPEND files "${file}${part}")
  endforeach()
  execute_process(COMMAND "${OBJDUMP}" -p "${module}" OUTPUT_VARIABLE headers RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} cannot read ${module}")
  endif()
  string(REGEX MATCH "format RSDS signature ([0-9a-f]+) age" _ "${headers}")
  if(NOT CMAKE_MATCH_1)
    message(FATAL_ERROR "${module} has no build ID")
  endif()
  get_filename_component(stem "${module}" NAME_WE)
  string(TOUPPER "${stem}" stem)
  set(${stem}_BUILD_ID "${CMAKE_MATCH_1}")
  string(SUBSTRING "${CMAKE_MATCH_1}" 0 2 ${stem}_ID_FOLDER)
  string(SUBSTRING "${CMAKE_MATCH_1}" 2 -1 ${stem}_ID_FILE)
  foreach(field OSystem Subsystem)
    string(REGEX MATCH "Major${field}Version[ \t]+([0-9]+)" _ "${headers}")
    set(major ${CMAKE_MATCH_1})
    string(REGEX MATCH "Minor${field}Version[ \t]+([0-9]+)" _ "${headers}")
    list(APPEND declared "${major}.${CMAKE_MATCH_1}")
  endforeach()
endforeach()

# Both modules, and both fields of each header, must name the same version.
list(REMOVE_DUPLICATES declared)
list(LENGTH declared count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "The modules' PE headers declare different Windows versions: ${declared}")
endif()
if(NOT DEFINED windows_${declared})
  message(FATAL_ERROR "The modules declare Windows ${declared}, which INSTALL.txt cannot name yet")
endif()
set(SUBSYSTEM_VERSION "${declared}")
set(WINDOWS_DECLARED "${windows_${declared}}")

# The wine that the test run uses.
set(TESTED_ON "Wine")
foreach(wine /usr/lib/wine/wine /usr/lib/wine/wine64)
  execute_process(COMMAND ${wine} --version OUTPUT_VARIABLE version OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  if(status EQUAL 0 AND version MATCHES "^wine-([0-9.]+)")
    set(TESTED_ON "Wine ${CMAKE_MATCH_1}")
    break()
  endif()
endforeach()
configure_file("${INSTALL_TEMPLATE}" "${stage}/INSTALL.txt" @ONLY NEWLINE_STYLE CRLF)
list(APPEND files INSTALL.txt)

# In the format sha256sum -c reads.
set(sums "")
foreach(file ${files})
  file(SHA256 "${stage}/${file}" hash)
  string(APPEND sums "${hash}  ${file}\n")
endforeach()
file(WRITE "${stage}/SHA256SUMS" "${sums}")

set(entries "")
foreach(file ${files} SHA256SUMS)
  list(APPEND entries "${name}/${file}")
endforeach()
set(archive "${RELEASE_DIR}/${name}.zip")
file(REMOVE "${archive}")
execute_process(COMMAND "${PYTHON}" "${CMAKE_CURRENT_LIST_DIR}/write-zip.py" "${archive}" "${RELEASE_DIR}" ${entries}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "Could not write ${archive}")
endif()
file(REMOVE_RECURSE "${stage}")
message(STATUS "Wrote ${archive}")
