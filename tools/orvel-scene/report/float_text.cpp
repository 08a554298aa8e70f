#include "tools/orvel-scene/report/float_text.h"

#include <charconv>
#include <cmath>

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

std::string ExactNumberText(float value) {
  if (std::isnan(value)) return "\"nan\"";
  if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
  // "-0" would read back as the integer 0.
  if (value == 0 && std::signbit(value)) return "-0.0";
  // The shortest text of the float is read back through a double, then
  // rounded to a float; near a midpoint those two roundings can land on the
  // neighbour, and then the double's own text, exact for every float, is
  // written instead.
  const std::string shortest = FloatText(value);
  double back = 0;
  std::from_chars(shortest.data(), shortest.data() + shortest.size(), back);
  if (static_cast<float>(back) == value && std::signbit(static_cast<float>(back)) == std::signbit(value)) return shortest;
  char text[40];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value)).ptr;
  return std::string(text, end);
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
