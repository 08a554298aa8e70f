// A reader of JSON text that stands in front of nlohmann's sax_parse and
// reads a scene file several times faster. It hands a SAX handler the very
// events sax_parse would, in the same order and with the same values, but
// only for text it reads exactly as sax_parse does. At the first thing it
// does not take (malformed JSON of any kind; a float out of range, or one
// it cannot be sure to convert to sax_parse's double; a control character,
// escape or UTF-8 sequence that sax_parse refuses; a byte order mark other
// than EF BB BF; a zero byte) it gives up, and the caller reads the text
// again from the start, with a fresh handler, through sax_parse. Every
// fault is thus found and worded by sax_parse, with its positions; the
// scanner only has to be exact on what it accepts, and to accept nothing
// sax_parse refuses.
//
// It does not recurse, as sax_parse does not: text nested a million levels
// deep must not run it out of stack. The objects and arrays open are a
// stack of one byte each.
#pragma once

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvel::scene_tool {

enum class ScanEnd : uint8_t {
  kRead,     // one JSON value and then only whitespace: every event handed over
  kStopped,  // a handler returned false: the events end there, as sax_parse's do
  kGaveUp,   // read the text with sax_parse instead
};

namespace json_scan {

// Bytes a string holds as they stand: printable ASCII but '"' and '\\'.
constexpr std::array<bool, 256> PlainBytes() {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
  return plain;
}
inline constexpr std::array<bool, 256> kPlain = PlainBytes();

// The rest of a string from its first byte that is not plain, appended to
// `text`, escapes decoded: the position after the closing quote, or
// nullptr where the scanner gives up.
const char* FinishString(const char* at, std::string& text);

// The double sax_parse makes of a number's text, which fits JSON's
// grammar; false where sax_parse would refuse it or the scanner cannot be
// sure of the same double.
bool FloatOf(const std::string& number, double& value);

}  // namespace json_scan

// Handler: the member functions of nlohmann::json_sax but binary and
// parse_error, which the scanner never calls, with key and string taking a
// std::string_view: most strings are handed over as a view of the text
// itself, copied nowhere.
template <typename Handler>
class JsonScanner {
 public:
  // `text` ends in the zero byte every std::string keeps after its last
  // character: no token runs past it, so the loops below need no bounds.
  JsonScanner(const std::string& text, Handler& handler)
      : at_(text.c_str()), end_(text.c_str() + text.size()), handler_(handler) {}

  ScanEnd Scan() {
    if (*at_ == '\xEF') {
      if (at_[1] != '\xBB' || at_[2] != '\xBF') return ScanEnd::kGaveUp;
      at_ += 3;
    }
    for (;;) {
      const Step step = Value();
      if (step == Step::kEnded || (step == Step::kValueRead && !NextValue())) return end_of_scan_;
    }
  }

 private:
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);

  enum class Step : uint8_t {
    kValueRead,
    kOpened,  // an object or array that is not empty: its first value is next
    kEnded,   // end_of_scan_ says why
  };

  static bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

  void SkipSpace() {
    while (IsSpace(*at_)) ++at_;
  }

  bool GiveUp() {
    end_of_scan_ = ScanEnd::kGaveUp;
    return false;
  }

  bool Handled(bool goOn) {
    if (!goOn) end_of_scan_ = ScanEnd::kStopped;
    return goOn;
  }

  bool Literal(const char* word, std::size_t length) {
    for (std::size_t i = 1; i < length; ++i) {
      if (at_[i] != word[i]) return GiveUp();
    }
    at_ += length;
    return true;
  }

  // A value, or the start of an object or array that is not empty. The
  // caller goes on to its first value, so that deep nesting is a loop.
  Step Value() {
    SkipSpace();
    bool read = false;
    switch (*at_) {
      case '{': return Open(true);
      case '[': return Open(false);
      case '"':
        ++at_;
        read = String() && Handled(handler_.string(string_));
        break;
      case 't': read = Literal("true", 4) && Handled(handler_.boolean(true)); break;
      case 'f': read = Literal("false", 5) && Handled(handler_.boolean(false)); break;
      case 'n': read = Literal("null", 4) && Handled(handler_.null()); break;
      default: read = Number();
    }
    return read ? Step::kValueRead : Step::kEnded;
  }

  Step Open(bool object) {
    ++at_;
    if (!Handled(object ? handler_.start_object(kUnknownSize) : handler_.start_array(kUnknownSize))) {
      return Step::kEnded;
    }
    SkipSpace();
    if (*at_ == (object ? '}' : ']')) {
      ++at_;
      return Handled(object ? handler_.end_object() : handler_.end_array()) ? Step::kValueRead : Step::kEnded;
    }
    open_.push_back(object ? '{' : '[');
    return !object || Key() ? Step::kOpened : Step::kEnded;
  }

  // Past a value: the objects and arrays it completes are closed, and the
  // scanner is left at the next value, if there is one.
  bool NextValue() {
    for (;;) {
      SkipSpace();
      if (open_.empty()) {
        if (at_ != end_) return GiveUp();
        end_of_scan_ = ScanEnd::kRead;
        return false;
      }
      const bool object = open_.back() == '{';
      if (*at_ == ',') {
        ++at_;
        return !object || Key();
      }
      if (*at_ != (object ? '}' : ']')) return GiveUp();
      ++at_;
      open_.pop_back();
      if (!Handled(object ? handler_.end_object() : handler_.end_array())) return false;
    }
  }

  // A key and its colon. sax_parse hands over the key before it looks for
  // the colon, which a handler that stops may see.
  bool Key() {
    SkipSpace();
    if (*at_ != '"') return GiveUp();
    ++at_;
    if (!String() || !Handled(handler_.key(string_))) return false;
    SkipSpace();
    if (*at_ != ':') return GiveUp();
    ++at_;
    return true;
  }

  // The string after an opening quote, into string_: the text itself where
  // it holds only plain bytes, and otherwise decoded into text_.
  bool String() {
    const char* const first = at_;
    while (json_scan::kPlain[static_cast<unsigned char>(*at_)]) ++at_;
    if (*at_ == '"') {
      string_ = std::string_view(first, static_cast<std::size_t>(at_ - first));
      ++at_;
      return true;
    }
    text_.assign(first, at_);
    const char* const rest = json_scan::FinishString(at_, text_);
    if (rest == nullptr) return GiveUp();
    at_ = rest;
    string_ = text_;
    return true;
  }

  // A number, read as sax_parse's lexer reads it: the longest text that
  // fits JSON's grammar. Without a fraction or an exponent it is an
  // unsigned or, with a minus sign, a signed 64-bit integer where it fits,
  // and otherwise a double, as there.
  bool Number() {
    const char* const first = at_;
    const bool negative = *at_ == '-';
    at_ += negative;
    uint64_t magnitude = 0;
    if (*at_ == '0') {
      ++at_;
    } else if (IsDigit(*at_)) {
      // Wraps past 19 digits, where it is not used.
      while (IsDigit(*at_)) magnitude = magnitude * 10 + static_cast<unsigned>(*at_++ - '0');
    } else {
      return GiveUp();
    }
    const auto digits = static_cast<std::size_t>(at_ - first) - negative;
    bool integral = true;
    if (*at_ == '.') {
      ++at_;
      if (!Digits()) return false;
      integral = false;
    }
    if (*at_ == 'e' || *at_ == 'E') {
      ++at_;
      if (*at_ == '+' || *at_ == '-') ++at_;
      if (!Digits()) return false;
      integral = false;
    }
    // 19 digits always fit 64 bits; 20 may.
    constexpr uint64_t kMostNegative = uint64_t{1} << 63;
    if (integral && digits <= 19) {
      if (!negative) return Handled(handler_.number_unsigned(magnitude));
      if (magnitude <= kMostNegative) return Handled(handler_.number_integer(static_cast<int64_t>(0 - magnitude)));
    }
    if (integral && digits == 20 && !negative) {
      uint64_t value;
      const auto [last, error] = std::from_chars(first, at_, value);
      if (error == std::errc() && last == at_) return Handled(handler_.number_unsigned(value));
    }
    text_.assign(first, at_);
    double value;
    if (!json_scan::FloatOf(text_, value)) return GiveUp();
    return Handled(handler_.number_float(value, text_));
  }

  // One digit or more.
  bool Digits() {
    if (!IsDigit(*at_)) return GiveUp();
    while (IsDigit(*at_)) ++at_;
    return true;
  }

  const char* at_;
  const char* const end_;
  Handler& handler_;
  ScanEnd end_of_scan_ = ScanEnd::kRead;
  std::vector<char> open_;  // '{' or '[' for each object or array open, outermost first
  // A string with escapes, or a number that is no integer, decoded; one
  // buffer for all, so that reading them allocates nothing.
  std::string text_;
  std::string_view string_;  // the string at hand
};

template <typename Handler>
ScanEnd ScanJson(const std::string& text, Handler& handler) {
  return JsonScanner<Handler>(text, handler).Scan();
}

}  // namespace orvel::scene_tool
