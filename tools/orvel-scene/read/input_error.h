// The ways a run of orvel-scene fails. Input errors are found before the
// first step runs and end the tool with exit code 2; their message names the
// file, the place in it and what is wrong. Run errors come from a module or
// the host once steps are running, and output errors from a file the tool
// cannot write, found before the first step where that can be known; both
// end it with exit code 1.
#pragma once

#include <stdexcept>
#include <string>

#include "tools/orvel-scene/report/float_text.h"

namespace orvel::scene_tool {

// A message quotes the input it refuses (a name, a step, the character the
// JSON reader stopped at), and it is printed on a terminal: whatever it
// quotes, it holds control characters escaped.
class InputError : public std::runtime_error {
 public:
  InputError(const std::string& where, const std::string& what) : std::runtime_error(Printable(where + ": " + what)) {}
  explicit InputError(const std::string& message) : std::runtime_error(Printable(message)) {}
};

class RunError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class OutputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace orvel::scene_tool
