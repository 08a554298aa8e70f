#include "tools/orvel-scene/report/float_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace orvel::scene_tool {

std::string FloatText(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::string(text, end);
}

std::string VectorText(const Vector3& v) {
  return "(" + FloatText(v.x) + ", " + FloatText(v.y) + ", " + FloatText(v.z) + ")";
}

std::string MatrixText(const float (&m)[9]) {
  std::string text = "(";
  for (int i = 0; i < 9; ++i) {
    if (i > 0) text += i % 3 == 0 ? " | " : " ";
    text += FloatText(m[i]);
  }
  return text + ")";
}

std::string BoxText(const BoundingBox& box) {
  return VectorText({box.x0, box.y0, box.z0}) + ".." + VectorText({box.x1, box.y1, box.z1});
}

namespace {

// The digits of an integer that to_chars writes as they are: one that a
// float holds exactly and whose fixed text is no longer than its
// scientific one (100000 is "1e+05"). Such a number reads back exactly,
// and most numbers of a scene are one. The end of the text written at
// `out`, or null for any other number, with nothing written.
char* WritePlainInteger(char* out, float value) {
  // The commonest numbers of all, in a matrix.
  if (value == 0 && !std::signbit(value)) {
    *out = '0';
    return out + 1;
  }
  if (value == 1) {
    *out = '1';
    return out + 1;
  }
  // -0 is no integer here: as "-0" it would read back as 0.
  if (!(std::fabs(value) < 0x1p24f) || value != std::trunc(value) || value == 0) return nullptr;
  const auto integer = static_cast<int32_t>(value);
  uint32_t magnitude = integer < 0 ? static_cast<uint32_t>(-integer) : static_cast<uint32_t>(integer);
  // Written from the end of `text` back.
  char text[9];
  char* first = text + sizeof text;
  int trailingZeros = 0;
  bool significant = false;
  do {
    const auto digit = static_cast<char>('0' + magnitude % 10);
    significant = significant || digit != '0';
    if (!significant) ++trailingZeros;
    *--first = digit;
    magnitude /= 10;
  } while (magnitude != 0);
  const auto count = static_cast<int>(text + sizeof text - first);
  // Scientific: the significant digits, a point after the first when there
  // are more, and "e+N" with two exponent digits.
  const int kept = count - trailingZeros;
  if (count > kept + (kept > 1 ? 1 : 0) + 4) return nullptr;
  if (integer < 0) *--first = '-';
  return std::copy(first, text + sizeof text, out);
}

char* WriteWord(char* out, std::string_view word) { return std::copy(word.begin(), word.end(), out); }

}  // namespace

char* WriteExactNumber(char* out, float value) {
  if (char* end = WritePlainInteger(out, value)) return end;
  if (std::isnan(value)) return WriteWord(out, "\"nan\"");
  if (std::isinf(value)) return WriteWord(out, value > 0 ? "\"inf\"" : "\"-inf\"");
  // "-0" would read back as the integer 0.
  if (value == 0 && std::signbit(value)) return WriteWord(out, "-0.0");
  // The shortest text of the float is read back through a double, then
  // rounded to a float; near a midpoint those two roundings can land on the
  // neighbour, and then the double's own text, exact for every float, is
  // written instead.
  char* end = std::to_chars(out, out + kLongestExactNumber, value).ptr;
  double back = 0;
  std::from_chars(out, end, back);
  if (!(static_cast<float>(back) == value && std::signbit(static_cast<float>(back)) == std::signbit(value))) {
    end = std::to_chars(out, out + kLongestExactNumber, static_cast<double>(value)).ptr;
  }
  return end;
}

std::string ExactNumberText(float value) {
  char text[kLongestExactNumber];
  return std::string(text, WriteExactNumber(text, value));
}

std::string Printable(std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string MarkupText(std::string_view text) {
  std::string out;
  for (char c : Printable(text)) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c; break;
    }
  }
  return out;
}

}  // namespace orvel::scene_tool
