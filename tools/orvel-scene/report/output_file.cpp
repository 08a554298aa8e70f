/*
 * OutputFile proves at construction that its path can be opened, without emptying it, and
 * remembers whether the file already existed so that Discard removes only a file it made. Write
 * then truncates the file and streams the text through a PieceWriter. It turns each failure into
 * one line that starts with the option and path.
 */
#include "tools/orvel-scene/report/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/report/float_text.h"
#include "tools/orvel-scene/report/piece_writer.h"

namespace orvel::scene_tool {

namespace {

// An errno of 0 gives a generic reason instead of strerror's text for no error.
std::string Reason(int error) { return error != 0 ? std::strerror(error) : "an I/O error"; }

}  // namespace

std::optional<std::string> WriteAll(std::FILE* file, std::string_view text, const std::string& name) {
  // errno is cleared so that a value left over from earlier is not reported as this write's cause.
  errno = 0;
  const std::size_t written = std::fwrite(text.data(), 1, text.size(), file);
  // fwrite may only buffer, so a failed flush counts as a failed write just as a short count does.
  if (written == text.size() && std::fflush(file) == 0) return std::nullopt;
  return name + ": writing failed (" + Reason(errno) + ")";
}

OutputFile::OutputFile(const std::string& option, const std::string& path)
    : name_(option + " " + Printable(path)), path_(path) {
  std::error_code status;
  // The error_code overload does not throw.
  existed_ = std::filesystem::exists(path, status);
  // Append mode creates a missing file and leaves an existing file's content untouched.
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) throw OutputError(name_ + ": cannot be written (" + Reason(errno) + ")");
  std::fclose(file);
}

void OutputFile::Discard() {
  if (!existed_) std::remove(path_.c_str());
}

std::optional<std::string> OutputFile::Write(const std::string& text) {
  return Write([&](const TextSink& write) { write(text); });
}

std::optional<std::string> OutputFile::Write(const std::function<void(const TextSink&)>& produce) {
  errno = 0;
  // Only here, with the text about to be written, is the file truncated.
  std::FILE* file = std::fopen(path_.c_str(), "wb");
  if (file == nullptr) return name_ + ": cannot be written (" + Reason(errno) + ")";
  std::optional<std::string> failure;
  {
    PieceWriter writer(file, name_);
    produce([&](std::string_view piece) { return writer.Take(piece); });
    failure = writer.Finish();
  }
  errno = 0;
  // A close failure is reported only when nothing failed earlier, so the first failure is the one
  // kept.
  if (std::fclose(file) != 0 && !failure) failure = name_ + ": writing failed (" + Reason(errno) + ")";
  return failure;
}

std::optional<std::string> WriteStandardOutput(const std::string& text) {
  return WriteAll(stdout, text, "standard output");
}

}  // namespace orvel::scene_tool
