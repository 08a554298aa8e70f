# What turns a built module into a file to hand out: link-time optimisation,
# a version resource, bytes that do not depend on when or where the build
# ran, and debug information in a file of its own beside the module.

include(CheckIPOSupported)
check_ipo_supported(RESULT ORVEL_IPO_SUPPORTED OUTPUT ipo_output LANGUAGES CXX)
if(NOT ORVEL_IPO_SUPPORTED)
  message(WARNING "No link-time optimisation with ${CMAKE_CXX_COMPILER}: ${ipo_output}")
endif()

# Optimised builds of the modules and of the frame compiled into them are
# optimised across their files: the frame's small entry points then fold
# into each module's own code. Not the fuzzing build: its coverage
# instrumentation follows each file's own code.
function(orvel_module_link_time_optimization target)
  if(ORVEL_IPO_SUPPORTED AND NOT ORVEL_FUZZ)
    set_target_properties(${target} PROPERTIES
      INTERPROCEDURAL_OPTIMIZATION_RELEASE ON
      INTERPROCEDURAL_OPTIMIZATION_RELWITHDEBINFO ON)
  endif()
endfunction()

# ld reads a .def file before the link-time optimiser has made any code, and
# does not tell it that the exported functions are used: the optimiser drops
# them and the export table points at nothing. Naming each exported symbol
# to the linker as used from outside keeps it.
function(orvel_module_keep_def_exports target def)
  file(STRINGS "${def}" lines REGEX "^[A-Za-z_]")
  foreach(line ${lines})
    if(line MATCHES "^EXPORTS")
      continue()
    endif()
    # "Name=Symbol PRIVATE" exports Symbol as Name; "Name PRIVATE" exports Name.
    string(REGEX REPLACE "[ \t].*$" "" export "${line}")
    string(REGEX REPLACE "^.*=" "" symbol "${export}")
    if(ORVEL_X86_32)
      # C names on 32-bit Windows carry a leading underscore.
      set(symbol "_${symbol}")
    endif()
    target_link_options(${target} PRIVATE "-Wl,--undefined=${symbol}")
  endforeach()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${def}")
endfunction()

# The resource Windows shows as the file's properties, and which the host's
# users see when they ask which build they have.
function(orvel_module_version_resource target description)
  set(ORVEL_MODULE_NAME ${target})
  set(ORVEL_MODULE_FILE ${target}${ORVEL_MODULE_SUFFIX})
  set(ORVEL_MODULE_DESCRIPTION "${description}")
  set(ORVEL_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc")
  configure_file("${PROJECT_SOURCE_DIR}/frame/module_version.rc.in" "${rc}" @ONLY)
  target_sources(${target} PRIVATE "${rc}")
endfunction()

# The time stamp of the modules' PE headers, in seconds since 1970:
# SOURCE_DATE_EPOCH when it is set, and otherwise the start of the release
# date (ORVEL_RELEASE_DATE in CMakeLists.txt). A real time, as a stamp of 0
# reads as a damaged header to those who check PE files.
function(orvel_source_date_epoch out)
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(${out} "$ENV{SOURCE_DATE_EPOCH}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND date -u -d "${ORVEL_RELEASE_DATE}" +%s
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result ERROR_QUIET)
  if(NOT result EQUAL 0 OR NOT stamp MATCHES "^[0-9]+$")
    message(FATAL_ERROR "ORVEL_RELEASE_DATE '${ORVEL_RELEASE_DATE}' is not a date")
  endif()
  set(${out} "${stamp}" PARENT_SCOPE)
endfunction()
if(WIN32)
  orvel_source_date_epoch(ORVEL_SOURCE_DATE_EPOCH)
endif()

# Two builds of the same sources give the same bytes: the link leaves the PE
# header's time stamp at 0 (and the build ID is a digest of that) before
# objcopy writes the release date, and the source and build folders in the
# debug information are named the same wherever the tree lies (the build
# folder, inside the source tree, is mapped last so that its own name wins).
# With link-time optimisation the debug information is written at link
# time, so the link gets the maps too.
set(ORVEL_REPRODUCIBLE_PATH_MAPS
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=orvel-${PROJECT_VERSION}"
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=orvel-${PROJECT_VERSION}/build")
function(orvel_module_reproducible target)
  target_compile_options(${target} PRIVATE ${ORVEL_REPRODUCIBLE_PATH_MAPS})
  target_link_options(${target} PRIVATE ${ORVEL_REPRODUCIBLE_PATH_MAPS} -Wl,--no-insert-timestamp)
endfunction()

# The module keeps its code, without symbols or debug information; those go
# to <module>.debug beside it. The link gives the module a build ID (a
# .buildid section and a CodeView entry in its debug directory), a digest of
# its contents that the .debug file carries too, by which a debugger finds
# and checks the debug information. A GNU debug link would do the same but
# needs a section name longer than the eight bytes the image format holds.
function(orvel_module_split_debug target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "No objcopy for ${CMAKE_CXX_COMPILER}: cannot split the debug information of ${target}")
  endif()
  target_link_options(${target} PRIVATE -Wl,--build-id)
  set(file $<TARGET_FILE_NAME:${target}>)
  # objcopy writes a time into the PE headers of both files: the release date.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${ORVEL_SOURCE_DATE_EPOCH} ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${file} ${file}.debug
    COMMAND ${objcopy} --strip-all ${file}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} to ${target}${ORVEL_MODULE_SUFFIX}.debug"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES $<TARGET_FILE:${target}>.debug)
endfunction()
