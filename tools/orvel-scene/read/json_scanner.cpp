#include "tools/orvel-scene/read/json_scanner.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace orvel::scene_tool::json_scan {

namespace {

// The value of four hex digits, or -1.
int HexQuad(const char* at) {
  int value = 0;
  for (int i = 0; i < 4; ++i) {
    const char c = at[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return -1;
    }
    value = value * 16 + digit;
  }
  return value;
}

void AppendUtf8(uint32_t code, std::string& text) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// The escape after a backslash, decoded onto `text`: the position after
// it, or nullptr. \u0000 is taken, as sax_parse takes it; a surrogate
// only as a high one followed at once by an escaped low one.
const char* Unescape(const char* at, std::string& text) {
  switch (*at) {
    case '"': text += '"'; return at + 1;
    case '\\': text += '\\'; return at + 1;
    case '/': text += '/'; return at + 1;
    case 'b': text += '\b'; return at + 1;
    case 'f': text += '\f'; return at + 1;
    case 'n': text += '\n'; return at + 1;
    case 'r': text += '\r'; return at + 1;
    case 't': text += '\t'; return at + 1;
    case 'u': break;
    default: return nullptr;
  }
  const int first = HexQuad(at + 1);
  at += 5;
  if (first < 0 || (first >= 0xDC00 && first <= 0xDFFF)) return nullptr;
  if (first < 0xD800 || first > 0xDBFF) {
    AppendUtf8(static_cast<uint32_t>(first), text);
    return at;
  }
  if (at[0] != '\\' || at[1] != 'u') return nullptr;
  const int second = HexQuad(at + 2);
  if (second < 0xDC00 || second > 0xDFFF) return nullptr;
  AppendUtf8(0x10000 + ((static_cast<uint32_t>(first) - 0xD800) << 10) + (static_cast<uint32_t>(second) - 0xDC00),
             text);
  return at + 6;
}

// The length of the UTF-8 sequence at `at`, or 0 where it is ill-formed:
// the shortest form of a code point up to U+10FFFF that is no surrogate,
// the bytes sax_parse's lexer takes.
std::size_t SequenceLength(const char* at) {
  const auto byte = [at](std::size_t i) { return static_cast<unsigned char>(at[i]); };
  const unsigned lead = byte(0);
  unsigned low = 0x80;   // the second byte's range
  unsigned high = 0xBF;
  std::size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong form
    if (lead == 0xED) high = 0x9F;  // no surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // no overlong form
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

const char* FinishString(const char* at, std::string& text) {
  for (;;) {
    const char* const first = at;
    while (kPlain[static_cast<unsigned char>(*at)]) ++at;
    text.append(first, at);
    const auto byte = static_cast<unsigned char>(*at);
    if (byte == '"') return at + 1;
    if (byte == '\\') {
      at = Unescape(at + 1, text);
      if (at == nullptr) return nullptr;
      continue;
    }
    // A control character, or the zero byte that ends the text.
    if (byte < 0x80) return nullptr;
    const std::size_t length = SequenceLength(at);
    if (length == 0) return nullptr;
    text.append(at, length);
    at += length;
  }
}

bool FloatOf(const std::string& number, double& value) {
#if FLT_EVAL_METHOD == 0
  // Rounded correctly, as the C library's strtod, which sax_parse calls,
  // rounds on these targets. A result out of range is an error here where
  // strtod gives infinity, which sax_parse refuses, or rounds to zero, which
  // it takes: the scanner gives up on both.
  const char* const last = number.data() + number.size();
  const auto [end, error] = std::from_chars(number.data(), last, value);
  return error == std::errc() && end == last;
#else
  // Where the C++ library does its arithmetic on the x87, its from_chars
  // multiplies in extended precision and rounds twice, one unit off for
  // some numbers (886712533481496e10); strtod is the one sax_parse calls.
  // number is JSON, which strtod reads whole in the C locale the tool runs
  // in.
  value = std::strtod(number.c_str(), nullptr);
  return std::isfinite(value);
#endif
}

}  // namespace orvel::scene_tool::json_scan
