// Numbers and names as the tool prints them. A number is the shortest text
// that reads back as the same 32-bit float, so a printed value can be
// compared exactly; names and codes keep control characters out of the
// terminal by printing them escaped.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "frame/host_interfaces.h"

namespace orvel::scene_tool {

std::string FloatText(float value);
// "(x, y, z)"
std::string VectorText(const Vector3& v);
// "(m0 m1 m2 | m3 m4 m5 | m6 m7 m8)", one group per row.
std::string MatrixText(const float (&m)[9]);
// "(x0, y0, z0)..(x1, y1, z1)"
std::string BoxText(const BoundingBox& box);

// A float as a JSON number that reads back as the same float through a
// double, or, when it is not finite, as the JSON string "inf", "-inf" or
// "nan" (the scene reader takes those back; JSON has no such numbers).
std::string ExactNumberText(float value);
// The same, written at `out`, which has room for kLongestExactNumber
// characters: the end of the text. For writers of millions of numbers.
char* WriteExactNumber(char* out, float value);
// The longest shortest text of a double ("-2.2250738585072014e-308" is 24
// characters), and so of any text above.
constexpr std::size_t kLongestExactNumber = 32;

// `text` with each control character (below 0x20, and 0x7f) as \xNN; other
// bytes, UTF-8 included, as they are.
std::string Printable(std::string_view text);

// `text` for XML or HTML: Printable (XML allows no control characters), with
// the markup characters as entities.
std::string MarkupText(std::string_view text);

}  // namespace orvel::scene_tool
