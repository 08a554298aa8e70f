// Where the tool writes: standard output, and the files --svg, --html and
// --save name. Each file is tried before any step runs, so that a name that cannot
// be written stops the tool before anything runs, yet nothing is emptied
// until the text is there:
// it is written at the end, and a write that fails (a full disk, a closed
// pipe) is told with what failed and why.
#pragma once

#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace orvel::scene_tool {

// Takes text a piece at a time; false when it can take no more.
using TextSink = std::function<bool(std::string_view)>;

class OutputFile {
 public:
  // Opens `path` for appending, creating it if need be, and closes it
  // again; OutputError naming `option` when it cannot.
  OutputFile(const std::string& option, const std::string& path);

  // Removes the file again when this made it: a failure found before any
  // step runs leaves nothing behind.
  void Discard();

  // Replaces the file's content with `text`: the failure as one line, or none.
  std::optional<std::string> Write(const std::string& text);
  // The same with the text `produce` hands, a piece at a time, to the sink
  // it is given.
  std::optional<std::string> Write(const std::function<void(const TextSink&)>& produce);

 private:
  std::string name_;
  std::string path_;
  bool existed_;
};

// Writes `text` to `file` and flushes it: the failure as one line that
// starts with `name`, or none.
std::optional<std::string> WriteAll(std::FILE* file, std::string_view text, const std::string& name);

// Writes `text` to standard output and flushes it: the failure, or none.
std::optional<std::string> WriteStandardOutput(const std::string& text);

}  // namespace orvel::scene_tool
