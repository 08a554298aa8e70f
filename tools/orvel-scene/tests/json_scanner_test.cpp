// The scanner against nlohmann's sax_parse on the same text: where the
// scanner reads the text, sax_parse must take it too and hand over the same
// events; everything else the scanner must give up on.
#include "tools/orvel-scene/read/json_scanner.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tools/orvel-scene/tests/json_event_log.h"

namespace orvel::scene_tool {
namespace {

struct Reading {
  bool taken;  // by sax_parse
  std::string events;
};

Reading GeneralReading(const std::string& text, std::size_t stopAt = 0) {
  JsonEventLog log(stopAt);
  const bool taken = nlohmann::json::sax_parse(text, &log);
  return {taken, log.text()};
}

// The first line where two event logs differ, for a failure message that
// stays short however long the logs.
std::string FirstDifference(const std::string& a, const std::string& b) {
  std::size_t at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  const std::size_t line = a.rfind('\n', at == 0 ? 0 : at - 1);
  const std::size_t from = line == std::string::npos || at == 0 ? 0 : line + 1;
  return "scanner: \"" + a.substr(from, a.find('\n', from) - from) + "\", sax_parse: \"" +
         b.substr(from, b.find('\n', from) - from) + "\"";
}

// Reads `text` both ways; the scanner must end with `expected`, and must
// match sax_parse wherever it reads the text.
void ExpectScan(const std::string& text, ScanEnd expected) {
  JsonEventLog log;
  const ScanEnd end = ScanJson(text, log);
  EXPECT_EQ(static_cast<int>(end), static_cast<int>(expected));
  if (end == ScanEnd::kGaveUp) return;
  const Reading general = GeneralReading(text);
  EXPECT_TRUE(general.taken) << general.events;
  EXPECT_TRUE(log.text() == general.events) << FirstDifference(log.text(), general.events);
}

struct Case {
  const char* what;
  std::string text;
};

std::string Quoted(const std::string& inner) { return "\"" + inner + "\""; }

TEST(JsonScannerTest, ReadsWhatSaxParseReadsWithTheSameEvents) {
  const Case cases[] = {
      {"empty object", "{}"},
      {"empty array", "[]"},
      {"whitespace of all four kinds", " \t\r\n{ \"a\" \n:\t[ 1 ,\r2 ] } \n"},
      {"nesting", R"({"a":[1,{"b":null},[],{},[[true]]],"c":"d","e":{"f":{"g":false}}})"},
      {"a key given twice", R"({"a":1,"a":2})"},
      {"a scalar alone", "null"},
      {"a string alone", "\"name\""},
      {"zero", "0"},
      {"minus zero is a signed integer", "-0"},
      {"the largest unsigned", "[18446744073709551615, 10000000000000000000, 9999999999999999999]"},
      {"one past the largest unsigned is a double", "[18446744073709551616, 99999999999999999999]"},
      {"the extremes of signed", "[9223372036854775807, -9223372036854775808, -1]"},
      {"one past the smallest signed is a double", "[-9223372036854775809, -10000000000000000000]"},
      {"integers of many digits", "[123456789012345678901234567890, -123456789012345678901234567890]"},
      {"fractions and exponents", "[0.5, -0.0, 0.0, 1e5, 1E+5, 1e-5, 2E-0, -1.25e+300, 0.1, 3e38, 1e39]"},
      {"digits past what a double holds", "[3.14159265358979323846264338327950288, 0.30000000000000000000000001]"},
      {"the edges of double", "[1.7976931348623157e308, 2.2250738585072014e-308, 4.9e-324, 1e-310]"},
      {"rounded twice by the x87's from_chars", "[886712533481496e10, 7328496e21, 919651711e18]"},
      {"escapes", Quoted(R"(\"\\\/\b\f\n\r\t)")},
      {"escaped code points", Quoted(R"(\u0041\u00e9\u20AC\uFFFF\u0800\u07FF\u0080\u007f)")},
      {"a surrogate pair", Quoted(R"(\uD83D\uDE00 \udbff\udfff)")},
      {"an escaped zero byte", Quoted(R"(a\u0000b)")},
      {"UTF-8 at the edges of each length",
       Quoted("\xC2\x80 \xDF\xBF \xE0\xA0\x80 \xED\x9F\xBF \xEE\x80\x80 \xEF\xBF\xBF "
              "\xF0\x90\x80\x80 \xF4\x8F\xBF\xBF")},
      {"delete, the last plain byte", Quoted("\x7F")},
      {"a key with escapes and UTF-8", R"({"a\n\u00e9)" "\xC3\xA9" R"(": 1})"},
      {"the byte order mark", "\xEF\xBB\xBF{\"a\": 1}"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].what);
    ExpectScan(cases[i].text, ScanEnd::kRead);
  }
}

TEST(JsonScannerTest, GivesUpOnWhatSaxParseRefuses) {
  const Case cases[] = {
      {"empty", ""},
      {"whitespace alone", " \n"},
      {"unclosed object", "{"},
      {"unclosed array", "[1, 2"},
      {"a key without a value", R"({"a"})"},
      {"a colon without a value", R"({"a":})"},
      {"no colon", R"({"a" 1})"},
      {"a key that is no string", "{1: 2}"},
      {"a comma before a closing bracket", "[1,]"},
      {"a comma before a closing brace", R"({"a":1,})"},
      {"no comma", "[1 2]"},
      {"a comma alone", "{,}"},
      {"a closing bracket for a brace", R"({"a":1])"},
      {"a leading zero", "[01]"},
      {"a minus alone", "-"},
      {"a minus before a letter", "-a"},
      {"a plus", "+1"},
      {"no digit before the point", ".5"},
      {"no digit after the point", "1."},
      {"a point then an exponent", "1.e5"},
      {"no digit in the exponent", "1e"},
      {"a sign alone in the exponent", "1e+"},
      {"two minus signs", "--1"},
      {"hexadecimal", "0x10"},
      {"two points", "1.5.3"},
      {"a cut literal", "tru"},
      {"a literal run on", "truex"},
      {"a capital literal", "True"},
      {"NaN", "NaN"},
      {"infinity", "[-Infinity]"},
      {"a single quote", "'a'"},
      {"a comment", "/* c */ {}"},
      {"a second value", "{}{}"},
      {"text after the value", "[1] x"},
      {"a closing bracket too many", "[1]]"},
      {"a zero byte in place of a value", std::string("[\0]", 3)},
      {"an unclosed string", "\"abc"},
      {"a control character in a string", Quoted("a\x01")},
      {"a raw tab in a string", Quoted("a\tb")},
      {"a raw line break in a string", Quoted("a\nb")},
      {"a zero byte in a string", Quoted(std::string("a\0b", 3))},
      {"an unknown escape", Quoted(R"(\x41)")},
      {"a short \\u escape", Quoted(R"(\u12)")},
      {"a \\u escape with a letter past F", Quoted(R"(\u12G4)")},
      {"a high surrogate alone", Quoted(R"(\uD800)")},
      {"a high surrogate then text", Quoted(R"(\uD800x)")},
      {"a high surrogate then another escape", Quoted(R"(\uD800\n)")},
      {"a high surrogate then no low one", Quoted(R"(\uD800\u0041)")},
      {"two high surrogates", Quoted(R"(\uD800\uD800)")},
      {"a low surrogate alone", Quoted(R"(\uDC00)")},
      {"a continuation byte first", Quoted("\x80")},
      {"overlong two bytes", Quoted("\xC0\x80")},
      {"overlong two bytes, the last", Quoted("\xC1\xBF")},
      {"overlong three bytes", Quoted("\xE0\x9F\xBF")},
      {"an encoded surrogate", Quoted("\xED\xA0\x80")},
      {"overlong four bytes", Quoted("\xF0\x8F\xBF\xBF")},
      {"past U+10FFFF", Quoted("\xF4\x90\x80\x80")},
      {"a lead byte past F4", Quoted("\xF5\x80\x80\x80")},
      {"FF", Quoted("\xFF")},
      {"a sequence cut by the quote", Quoted("\xE2\x82")},
      {"a sequence cut by the end", "\"\xF0\x9F\x98"},
      {"a continuation byte that is ASCII", Quoted("\xC3\x41")},
      {"half a byte order mark", "\xEF\xBB{}"},
      {"a byte order mark's first byte", "\xEF{}"},
      {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBF{}"},
      {"a byte order mark after whitespace", " \xEF\xBB\xBF{}"},
      {"a double that overflows", "[1e400]"},
      {"a negative double that overflows", "[-1.8e308]"},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].what);
    ExpectScan(cases[i].text, ScanEnd::kGaveUp);
    EXPECT_FALSE(GeneralReading(cases[i].text).taken);
  }
}

// What sax_parse takes but the scanner leaves to it: rare, and read the
// same way by the fallback. A double that underflows to zero is read where
// the scanner converts as sax_parse does, with strtod (the x87 targets),
// and left where from_chars calls it out of range.
TEST(JsonScannerTest, LeavesToSaxParseWhatItCannotReadTheSameWay) {
  constexpr ScanEnd kUnderflow = FLT_EVAL_METHOD == 0 ? ScanEnd::kGaveUp : ScanEnd::kRead;
  const struct {
    const char* what;
    std::string text;
    ScanEnd end;
  } cases[] = {
      {"a double that underflows to zero", "[1e-400]", kUnderflow},
      {"halfway to the smallest double, rounded to zero", "[2.4703282292062327e-324]", kUnderflow},
      {"a zero byte after the value, which sax_parse takes as the end", std::string("{}\0", 3), ScanEnd::kGaveUp},
      {"text after such a zero byte", std::string("{} \0 x", 6), ScanEnd::kGaveUp},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE("case " + std::to_string(i) + ": " + cases[i].what);
    ExpectScan(cases[i].text, cases[i].end);
    EXPECT_TRUE(GeneralReading(cases[i].text).taken);
  }
}

// A handler may stop at any event; both readers end there, with the same
// events and no fault found in the text after it (here, a second value).
TEST(JsonScannerTest, StopsWhereTheHandlerStops) {
  const std::string text = R"({"a": [1, -2, 3.5, "s", true, null, {}], "b": {"c": []}} "more")";
  const std::size_t events = 19;
  for (std::size_t stopAt = 1; stopAt <= events; ++stopAt) {
    SCOPED_TRACE("stop at event " + std::to_string(stopAt));
    JsonEventLog log(stopAt);
    EXPECT_EQ(static_cast<int>(ScanJson(text, log)), static_cast<int>(ScanEnd::kStopped));
    const Reading general = GeneralReading(text, stopAt);
    EXPECT_FALSE(general.taken);
    EXPECT_EQ(log.text(), general.events);
  }
}

// Text nested a million levels deep, which sax_parse reads: a scanner that
// recursed would run out of stack long before.
TEST(JsonScannerTest, ReadsAMillionLevelsWithoutRecursion) {
  constexpr std::size_t kLevels = 1000000;
  std::string text;
  for (std::size_t i = 0; i < kLevels; ++i) text += i % 2 == 0 ? "{\"a\":" : "[";
  text += "0";
  for (std::size_t i = kLevels; i-- > 0;) text += i % 2 == 0 ? "}" : "]";
  ExpectScan(text, ScanEnd::kRead);
}

// Doubles as a program prints them, and as integers times powers of ten,
// where the x87's double rounding shows: each the double sax_parse makes.
TEST(JsonScannerTest, ConvertsDoublesAsSaxParseDoes) {
  std::mt19937_64 random(20);
  std::string text = "[0";
  char number[64];
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    if (i % 2 == 0) {
      double value;
      static_assert(sizeof value == sizeof bits);
      std::memcpy(&value, &bits, sizeof value);
      if (!std::isfinite(value)) continue;
      std::snprintf(number, sizeof number, "%.17g", value);
    } else {
      const auto mantissa = static_cast<unsigned long long>(bits >> (11 + bits % 40));
      std::snprintf(number, sizeof number, "%llue%d", mantissa, static_cast<int>(random() % 23));
    }
    text += ",";
    text += number;
  }
  text += "]";
  ExpectScan(text, ScanEnd::kRead);
}

}  // namespace
}  // namespace orvel::scene_tool
