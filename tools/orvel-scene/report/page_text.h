// The --html page's template, made at build time from page/ and three.js
// (embed_page.cmake): one HTML text with the slots @ORVEL_TITLE@,
// @ORVEL_REPORT@ and @ORVEL_DATA@, in that order, for html_report.cpp.
#pragma once

#include <string_view>

namespace orvel::scene_tool {

std::string_view PageTemplate();

}  // namespace orvel::scene_tool
