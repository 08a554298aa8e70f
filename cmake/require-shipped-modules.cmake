# cmake -DFILES=... -P require-shipped-modules.cmake: fails, naming what to
# build, unless every one of the shipped module files exists.
foreach(file ${FILES})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} is missing. The tests load the shipped modules as the win32 preset "
      "built them: build it first (cmake --preset win32 && cmake --build --preset win32).")
  endif()
endforeach()
