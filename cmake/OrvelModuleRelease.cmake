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

# Two builds of the same sources give the same bytes: no link time in the PE
# header, and the source and build folders in the debug information named
# the same wherever the tree lies (the build folder, inside the source tree,
# is mapped last so that its own name wins). With link-time optimisation the
# debug information is written at link time, so the link gets the maps too.
function(orvel_module_reproducible target)
  set(maps
    "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=orvel-${PROJECT_VERSION}"
    "-ffile-prefix-map=${PROJECT_BINARY_DIR}=orvel-${PROJECT_VERSION}/build")
  target_compile_options(${target} PRIVATE ${maps})
  target_link_options(${target} PRIVATE ${maps} -Wl,--no-insert-timestamp)
endfunction()

# The module keeps its code, without symbols or debug information; those go
# to <module>.debug beside it, which the module names (with the CRC of its
# contents) in a .gnu_debuglink section, where a debugger looks for it.
function(orvel_module_split_debug target)
  if(NOT CMAKE_OBJCOPY)
    message(FATAL_ERROR "No objcopy for ${CMAKE_CXX_COMPILER}: cannot split the debug information of ${target}")
  endif()
  set(file $<TARGET_FILE_NAME:${target}>)
  # objcopy writes the time of its run into a PE header unless told a time:
  # 0, as the linker leaves it.
  set(objcopy ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0 ${CMAKE_OBJCOPY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${objcopy} --only-keep-debug ${file} ${file}.debug
    COMMAND ${objcopy} --strip-all --add-gnu-debuglink=${file}.debug ${file}
    WORKING_DIRECTORY $<TARGET_FILE_DIR:${target}>
    COMMENT "Moving the debug information of ${target} to ${target}${ORVEL_MODULE_SUFFIX}.debug"
    VERBATIM)
  set_property(TARGET ${target} APPEND PROPERTY ADDITIONAL_CLEAN_FILES $<TARGET_FILE:${target}>.debug)
endfunction()
