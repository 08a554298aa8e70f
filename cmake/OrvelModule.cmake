# orvel_add_module(NAME DESCRIPTION TEXT SOURCES...): one host extension
# module, built from the shared frame and the module's own sources, exporting
# exactly the three entry points under their undecorated names. On Windows it
# carries a version resource whose file description is TEXT.
include(${CMAKE_CURRENT_LIST_DIR}/OrvelDeliverableCheck.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvelModuleRelease.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvelShippedModules.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/OrvelBareModule.cmake)

function(orvel_add_module name)
  cmake_parse_arguments(PARSE_ARGV 1 module "" "DESCRIPTION" "")
  if(NOT module_DESCRIPTION)
    message(FATAL_ERROR "orvel_add_module(${name}): no DESCRIPTION")
  endif()
  # A 32-bit Windows build given the shipped modules tests those and builds
  # none: the target stands for the win32 build's file.
  if(WIN32 AND ORVEL_X86_32 AND ORVEL_RDX_DIR)
    add_library(${name} MODULE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES IMPORTED_LOCATION "${ORVEL_RDX_DIR}/${name}${ORVEL_MODULE_SUFFIX}")
    add_dependencies(${name} orvel_shipped_modules)
    orvel_add_module_check(${name})
    return()
  endif()
  add_library(${name} MODULE ${module_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE orvel_frame)
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "${ORVEL_MODULE_SUFFIX}")
  orvel_module_flags(${name})
  if(WIN32)
    if(ORVEL_X86_32)
      set(def "${PROJECT_SOURCE_DIR}/frame/exports-win32.def")
    else()
      set(def "${PROJECT_SOURCE_DIR}/frame/exports-win64.def")
    endif()
    target_sources(${name} PRIVATE "${def}")
    target_link_libraries(${name} PRIVATE orvel_compiler_support)
    orvel_module_bare_link(${name})
    orvel_module_keep_def_exports(${name} "${def}")
    orvel_module_version_resource(${name} "${module_DESCRIPTION}")
    orvel_module_reproducible(${name})
    orvel_module_split_debug(${name})
  else()
    set(map "${PROJECT_SOURCE_DIR}/frame/exports.map")
    target_link_options(${name} PRIVATE "-Wl,--version-script=${map}" -Wl,--as-needed)
    if(NOT ORVEL_SANITIZE)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS "${map}")
  endif()
  orvel_add_module_check(${name})
endfunction()

# Compile settings of everything that goes into a module: no exceptions, no
# RTTI, nothing visible beyond the three exports, and nothing that would keep
# the library loaded after it is unloaded.
function(orvel_module_flags target)
  set_target_properties(${target} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  # Floats are rounded where the operations say so, never fused.
  target_compile_options(${target} PRIVATE -fno-exceptions -fno-rtti -ffp-contract=off)
  # GCC's unique symbols would keep an ELF module loaded after dlclose;
  # clang makes none.
  if(NOT WIN32 AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -fno-gnu-unique)
  endif()
  if(WIN32)
    target_compile_options(${target} PRIVATE ${ORVEL_BARE_MODULE_COMPILE_OPTIONS})
  endif()
  if(WIN32 AND ORVEL_X86_32)
    # Windows callers promise only 4-byte stack alignment.
    target_compile_options(${target} PRIVATE -mincoming-stack-boundary=2)
  endif()
  orvel_module_link_time_optimization(${target})
endfunction()
