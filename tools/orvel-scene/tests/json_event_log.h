// Every event a JSON reader hands its SAX handler, written down as text, so
// that the scanner and nlohmann's sax_parse are held to the same events by
// comparing two strings. Strings carry their length, so that one holding a
// line break cannot pass for two events; doubles are written exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace orvel::scene_tool {

class JsonEventLog final : public nlohmann::json_sax<nlohmann::json> {
 public:
  // The handler returns false at event number `stopAt` (from 1), as a
  // handler that has seen enough does; 0: never.
  explicit JsonEventLog(std::size_t stopAt = 0) : stopAt_(stopAt) {}

  bool null() override { return Note("null"); }
  bool boolean(bool value) override { return Note(value ? "true" : "false"); }
  bool number_integer(number_integer_t value) override { return Note("integer " + std::to_string(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Note("unsigned " + std::to_string(value)); }
  bool number_float(number_float_t value, const string_t& text) override {
    char exact[40];
    std::snprintf(exact, sizeof exact, "%a", value);
    return Note("float " + std::string(exact) + " " + Counted(text));
  }
  bool string(string_t& text) override { return string(std::string_view(text)); }
  bool string(std::string_view text) { return Note("string " + Counted(text)); }
  bool binary(binary_t&) override { return Note("binary"); }
  bool start_object(std::size_t size) override { return Note(Opening('{', size)); }
  bool key(string_t& text) override { return key(std::string_view(text)); }
  bool key(std::string_view text) { return Note("key " + Counted(text)); }
  bool end_object() override { return Note("}"); }
  bool start_array(std::size_t size) override { return Note(Opening('[', size)); }
  bool end_array() override { return Note("]"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    Note(std::string("error ") + error.what());
    return false;
  }

  const std::string& text() const { return log_; }

 private:
  static std::string Counted(std::string_view text) { return std::to_string(text.size()) + ":" + std::string(text); }

  // Both readers give no size: said only where one does.
  static std::string Opening(char bracket, std::size_t size) {
    return size == static_cast<std::size_t>(-1) ? std::string(1, bracket) : bracket + std::to_string(size);
  }

  bool Note(const std::string& event) {
    log_ += event;
    log_ += '\n';
    return ++events_ != stopAt_;
  }

  std::size_t stopAt_;
  std::size_t events_ = 0;
  std::string log_;
};

}  // namespace orvel::scene_tool
