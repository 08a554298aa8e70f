# nlohmann_json::nlohmann_json, with which orvel-scene reads its scenes. The
# library is headers only. Debian installs them for the build machine, among
# its C library's headers, which a Windows cross compiler must not see: the
# Windows builds get a folder of their own that holds the json headers alone.
if(NOT WIN32)
  find_package(nlohmann_json 3 REQUIRED)
  return()
endif()

find_path(ORVEL_JSON_INCLUDE_DIR nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH)
if(NOT ORVEL_JSON_INCLUDE_DIR)
  message(FATAL_ERROR "nlohmann/json.hpp not found in /usr/include (Debian package nlohmann-json3-dev)")
endif()
set(json_only "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${json_only}")
file(CREATE_LINK "${ORVEL_JSON_INCLUDE_DIR}/nlohmann" "${json_only}/nlohmann" SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE "${json_only}")
