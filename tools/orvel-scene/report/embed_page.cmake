# cmake -DPAGE_DIR=... -DTHREE_DIR=... -DOUTPUT=... -P embed_page.cmake
#
# Makes the --html page's template into a C++ source: page.html with the
# page's style and script, and three.js, made one classic script, put in
# where the template names them. A page opened from disk cannot load ES
# modules from anywhere, so each of three's modules runs in a function of
# its own, and its imports become names taken from the modules before it.
# Every pattern this relies on is checked: another version of three that
# does not fit stops the build here rather than making a broken page.

function(read_file variable path)
  if(NOT EXISTS "${path}")
    message(FATAL_ERROR "${path} is missing: run scripts/install-deps (npm ci in tools/orvel-scene/report/page)")
  endif()
  file(READ "${path}" text)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# The names of "import { ... } from 'FROM';" or "export { ... };" (FROM
# empty), which must not rename anything, and the text without it.
function(take_statement text keyword from names_out rest_out)
  if(from STREQUAL "")
    set(pattern "\n${keyword} {([^}]*)};")
  else()
    set(pattern "\n${keyword} {([^}]*)} from '${from}';")
  endif()
  string(REGEX MATCH "${pattern}" statement "\n${text}")
  if(statement STREQUAL "")
    message(FATAL_ERROR "embed_page: no \"${keyword} {...}\" from '${from}' where expected")
  endif()
  set(names "${CMAKE_MATCH_1}")
  if(names MATCHES "[ \t\n]as[ \t\n]")
    message(FATAL_ERROR "embed_page: a renaming ${keyword} from '${from}' is not handled")
  endif()
  string(REPLACE "${statement}" "\n" rest "\n${text}")
  set(${names_out} "${names}" PARENT_SCOPE)
  set(${rest_out} "${rest}" PARENT_SCOPE)
endfunction()

function(check_no_module_syntax text what)
  if(text MATCHES "\n(import|export)[ \t{*]" OR text MATCHES "import\\.meta|import\\(")
    message(FATAL_ERROR "embed_page: ${what} has module syntax that embed_page.cmake does not handle")
  endif()
endfunction()

read_file(core "${THREE_DIR}/build/three.core.js")
read_file(module "${THREE_DIR}/build/three.module.js")
read_file(orbit "${THREE_DIR}/examples/jsm/controls/OrbitControls.js")
read_file(licence "${THREE_DIR}/LICENSE")
read_file(package "${THREE_DIR}/package.json")
read_file(template "${PAGE_DIR}/page.html")
read_file(style "${PAGE_DIR}/page.css")
read_file(script "${PAGE_DIR}/page.js")
string(JSON version GET "${package}" version)

take_statement("${core}" export "" core_exports core)
check_no_module_syntax("${core}" three.core.js)
take_statement("${module}" import ./three.core.js module_imports module)
take_statement("${module}" export ./three.core.js module_reexports module)
take_statement("${module}" export "" module_exports module)
check_no_module_syntax("${module}" three.module.js)
take_statement("${orbit}" import three orbit_imports orbit)
take_statement("${orbit}" export "" orbit_exports orbit)
check_no_module_syntax("${orbit}" OrbitControls.js)

set(three "var THREE = (function () {
const core = (function () {
'use strict';
${core}
return {${core_exports}};
})();
const module = (function () {
'use strict';
const {${module_imports}} = core;
${module}
return {${module_exports}};
})();
const all = Object.assign({}, core, module);
const controls = (function () {
'use strict';
const {${orbit_imports}} = all;
${orbit}
return {${orbit_exports}};
})();
return Object.assign(all, controls);
})();
")

# Each piece goes in whole; none may end the element that holds it.
foreach(piece three script style licence)
  string(TOLOWER "${${piece}}" lower)
  if(lower MATCHES "</script|</style|<!--")
    message(FATAL_ERROR "embed_page: the ${piece} text would end its element early")
  endif()
endforeach()

set(page "${template}")
string(REPLACE "@THREE_VERSION@" "${version}" page "${page}")
string(REPLACE "@THREE_LICENCE@" "${licence}" page "${page}")
string(REPLACE "@PAGE_STYLE@" "${style}" page "${page}")
string(REPLACE "@THREE_SCRIPT@" "${three}" page "${page}")
string(REPLACE "@PAGE_SCRIPT@" "${script}" page "${page}")

# One raw string literal: GCC, the compiler of every preset, sets no limit
# on its length.
set(delimiter "orvelpage")
if(page MATCHES "\\)${delimiter}\"")
  message(FATAL_ERROR "embed_page: the page holds the literal's delimiter")
endif()
set(source "// Made by embed_page.cmake from tools/orvel-scene/report/page and three ${version}.\n")
string(APPEND source "#include \"tools/orvel-scene/report/page_text.h\"\n\nnamespace orvel::scene_tool {\n\n")
string(APPEND source "namespace {\n\nconst char kPage[] = R\"${delimiter}(${page})${delimiter}\"")
string(APPEND source ";\n\n}  // namespace\n\n")
string(APPEND source "std::string_view PageTemplate() { return {kPage, sizeof kPage - 1}; }\n\n}  // namespace orvel::scene_tool\n")

# Rewritten only when it changes, so that an edit elsewhere rebuilds nothing.
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL source)
  file(WRITE "${OUTPUT}" "${source}")
endif()
