# Windows modules hold nothing but their own code: no C runtime, start-up
# code or compiler runtime (frame/dll_entry.cpp and frame/compiler_support.cpp
# stand in for what they need of those), nothing imported and no TLS. On
# 32-bit x86 they carry no unwind tables either, as nothing in them throws
# and nothing walks their stack. On x86-64 they keep them: there Windows
# itself unwinds through every frame that is not a leaf, with the tables of
# the image's exception directory, for the host's structured exceptions too.
# With link-time optimisation the code is made at link time, so the link is
# told the compile options too.
if(ORVEL_X86_32)
  set(ORVEL_BARE_MODULE_COMPILE_OPTIONS -fno-asynchronous-unwind-tables -fno-unwind-tables)
else()
  set(ORVEL_BARE_MODULE_COMPILE_OPTIONS "")
endif()

# ld's own script for the modules' format, with two changes, written to
# OUT. It ends the import list with an empty entry even when nothing is
# imported, which leaves an import directory in every image; here the list
# has no end marker, and the link fails if anything lands in it. And the
# link fails if a global object's constructor is listed, as no start-up code
# would run it: the list must hold its two markers alone (-1 and 0, each as
# wide as a pointer).
function(orvel_bare_module_linker_script out)
  if(ORVEL_X86_32)
    set(emulation i386pe)
  else()
    set(emulation i386pep)
  endif()
  execute_process(COMMAND "${CMAKE_LINKER}" --verbose -m ${emulation} --shared
    OUTPUT_VARIABLE verbose RESULT_VARIABLE result)
  set(rule "==================================================")
  if(NOT result EQUAL 0 OR NOT verbose MATCHES "${rule}\n(.*)\n${rule}")
    message(FATAL_ERROR "${CMAKE_LINKER} does not show its linker script for ${emulation}")
  endif()
  set(script "${CMAKE_MATCH_1}")
  set(import_end "LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);")
  string(FIND "${script}" "${import_end}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${CMAKE_LINKER}'s script for ${emulation} no longer ends the import list as expected")
  endif()
  string(REPLACE "${import_end}" "" script "${script}")
  math(EXPR empty_list "2 * ${CMAKE_SIZEOF_VOID_P}")
  string(APPEND script "
ASSERT(SIZEOF(.idata) == 0, \"the module imports from another DLL: a module takes all it needs from the host\")
ASSERT(__DTOR_LIST__ - __CTOR_LIST__ == ${empty_list},
       \"a global object has a constructor, which a module without start-up code never runs\")
")
  file(CONFIGURE OUTPUT "${out}" CONTENT "${script}" @ONLY)
endfunction()

if(WIN32)
  if(ORVEL_X86_32)
    set(ORVEL_BARE_MODULE_ENTRY _DllMainCRTStartup@12)
  else()
    set(ORVEL_BARE_MODULE_ENTRY DllMainCRTStartup)
  endif()
  set(ORVEL_BARE_MODULE_LINKER_SCRIPT "${PROJECT_BINARY_DIR}/bare-module.ld")
  orvel_bare_module_linker_script("${ORVEL_BARE_MODULE_LINKER_SCRIPT}")
  # That the script's two refusals work, on small DLLs linked as the modules are.
  add_test(NAME bare_module_link_guards
    COMMAND bash "${PROJECT_SOURCE_DIR}/tools/check_deliverables/check_link_guards.sh"
      "${CMAKE_CXX_COMPILER}" "${ORVEL_BARE_MODULE_ENTRY}" "${ORVEL_BARE_MODULE_LINKER_SCRIPT}")
  set_tests_properties(bare_module_link_guards PROPERTIES LABELS deliverables)
endif()

# The link of a Windows module: its own objects alone, entered at its own
# entry point, with every symbol resolved among them. Unused sections are
# dropped: the compiler support routines that nothing calls (each is a
# section of its own) would otherwise fill a quarter of the smaller module.
function(orvel_module_bare_link target)
  target_link_options(${target} PRIVATE
    -nostdlib ${ORVEL_BARE_MODULE_COMPILE_OPTIONS} "-Wl,-e,${ORVEL_BARE_MODULE_ENTRY}"
    -Wl,--no-undefined -Wl,--gc-sections "-Wl,-T,${ORVEL_BARE_MODULE_LINKER_SCRIPT}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${ORVEL_BARE_MODULE_LINKER_SCRIPT}")
endfunction()
