# What differs between the four targets: the executable format of the
# modules, and the floating-point and stack settings of 32-bit x86.
if(WIN32)
  set(ORVEL_MODULE_SUFFIX ".rdx")
else()
  set(ORVEL_MODULE_SUFFIX ".so")
endif()

if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(i.86|x86)$")
  set(ORVEL_X86_32 ON)
else()
  set(ORVEL_X86_32 OFF)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

if(ORVEL_X86_32)
  # The .rdx files run on every PC the host ran on, back to the Pentium Pro
  # and Pentium II: no MMX, SSE or SSE2 instruction anywhere, x87 floating
  # point. frame/float_rounding.h and frame/float_environment.h make the x87
  # round where the operations say, so the results match the SSE targets bit
  # for bit. The check of every module disassembles it to prove the former.
  add_compile_options(-march=i686 -mtune=generic -mfpmath=387 -mno-mmx -mno-sse -mno-sse2)
endif()

if(ORVEL_SANITIZE)
  # vptr checks cannot see across the module boundary: the modules carry no
  # type information, and host and module each have their own vtables.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
