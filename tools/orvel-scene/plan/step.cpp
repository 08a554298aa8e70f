/*
 * Parses steps from text into Step records. The text is split into words on whitespace and ';'.
 * ReadStep consumes the module word, an option code or "-", any keep=N settings, and a node name,
 * in that order. Command-line parsing lets steps run across arguments, while a scene's step
 * strings hold one step each. UnknownCodeWarning flags codes outside a module's known set.
 */
#include "tools/orvel-scene/plan/step.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/report/float_text.h"

namespace orvel::scene_tool {

namespace {

// A ';' becomes a word of its own even when glued to others, so "a;b" gives "a", ";", "b".
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ';') {
      if (!word.empty()) words.push_back(word);
      word.clear();
      if (c == ';') words.push_back(";");
    } else {
      word += c;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

bool IsModuleWord(const std::string& word) { return word == "pinmark" || word == "twinflip"; }

// Reads one step from words[at...], leaving `at` after it.
Step ReadStep(const std::vector<std::string>& words, std::size_t& at, const std::string& place) {
  const std::size_t first = at;
  auto text = [&] {
    std::string joined;
    for (std::size_t i = first; i < at && i < words.size(); ++i) joined += (joined.empty() ? "" : " ") + words[i];
    return joined;
  };
  // fail advances at first so that the quoted text includes the offending word. Where a word is
  // missing, callers step back one, so the quote ends at the last word that was read.
  auto fail = [&](const std::string& what) -> void {
    ++at;
    const std::string written = text();
    throw InputError(place + (written.empty() ? "" : " (\"" + Printable(written) + "\")"), what);
  };

  Step step{};
  // Callers only call this with at inside words and not at a ";".
  const std::string& module = words[at];
  if (!IsModuleWord(module)) fail("unknown step \"" + Printable(module) + "\"; a step starts with pinmark or twinflip");
  step.module = module == "pinmark" ? ModuleKind::kPinmark : ModuleKind::kTwinflip;
  ++at;

  if (at >= words.size() || words[at] == ";") {
    --at;
    fail("missing the option code (four characters, or - for the object's own)");
  }
  const std::string& code = words[at];
  if (code != "-") {
    // Four bytes, whatever they are: the module decides what its codes mean.
    if (code.size() != 4) {
      fail("the option code \"" + Printable(code) + "\" is " + std::to_string(code.size()) + " bytes, not four");
    }
    OptionCode value = 0;
    // The four characters are copied in order into the code's bytes; OptionText reads them back
    // the same way.
    std::memcpy(&value, code.data(), sizeof value);
    step.option = value;
  }
  ++at;

  while (at < words.size() && words[at].find('=') != std::string::npos) {
    const std::string& setting = words[at];
    const std::string key = setting.substr(0, setting.find('='));
    const std::string value = setting.substr(setting.find('=') + 1);
    // The key is checked before the module, so "foo=1" on a pinmark step reports the unknown
    // setting.
    if (key != "keep") fail("unknown setting \"" + Printable(key) + "\"; twinflip takes keep=N");
    if (step.module != ModuleKind::kTwinflip) fail("pinmark takes no keep= setting");
    // A limit of three digits keeps stoi from overflowing. "256" passes the digit test but fails
    // the bound, and "007" reads as 7.
    bool digits = !value.empty() && value.size() <= 3;
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (!digits || std::stoi(value) > 255) fail("keep must be a number from 0 to 255, not \"" + Printable(value) + "\"");
    step.keep = static_cast<uint8_t>(std::stoi(value));
    ++at;
  }

  if (at >= words.size() || words[at] == ";") {
    --at;
    fail("missing the node name");
  }
  step.node = words[at];
  ++at;
  step.text = text();
  step.place = place;
  return step;
}

}  // namespace


std::string OptionText(OptionCode code) {
  char letters[4];
  std::memcpy(letters, &code, sizeof letters);
  return Printable(std::string(letters, sizeof letters));
}

std::optional<std::string> UnknownCodeWarning(const Step& step) {
  if (!step.option) return std::nullopt;
  // Only codes outside these lists produce a warning; a step with "-" has no option and never
  // warns.
  const OptionCode pinmark[] = {host::kMemorize, host::kPlace};
  const OptionCode twinflip[] = {host::kMirrorX, host::kMirrorY, host::kMirrorZ};
  const bool isPinmark = step.module == ModuleKind::kPinmark;
  const OptionCode* begin = isPinmark ? std::begin(pinmark) : std::begin(twinflip);
  const OptionCode* end = isPinmark ? std::end(pinmark) : std::end(twinflip);
  if (std::find(begin, end, *step.option) != end) return std::nullopt;
  std::string known;
  for (const OptionCode* code = begin; code != end; ++code) known += (known.empty() ? "" : ", ") + OptionText(*code);
  // Appended piece by piece: GCC 12 misreads a literal + string&& here as an
  // overlapping copy (-Wrestrict).
  std::string warning = "\"";
  warning += OptionText(*step.option);
  warning += "\" is not one of ";
  warning += host::Facts(step.module).className;
  warning += "'s codes (" + known + "); it runs as given, and ";
  warning += isPinmark ? "changes no node" : "makes a copy that is not mirrored";
  return warning;
}

// Words from all arguments are pooled, so one step may span arguments ("pinmark", "HMEM lamp").
// Each step's place counts steps, not arguments.
std::vector<Step> ParseCommandLineSteps(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  for (const std::string& argument : arguments) {
    for (std::string& word : Words(argument)) words.push_back(std::move(word));
  }
  std::vector<Step> steps;
  std::size_t at = 0;
  while (at < words.size()) {
    // Leading or repeated ';' words are skipped, which is why a ';' between steps is optional.
    if (words[at] == ";") {
      ++at;
      continue;
    }
    steps.push_back(ReadStep(words, at, "command line: step " + std::to_string(steps.size() + 1)));
  }
  return steps;
}

Step ParseStepText(const std::string& text, const std::string& place) {
  const std::vector<std::string> words = Words(text);
  if (words.empty()) throw InputError(place, "an empty step; write it as \"pinmark HMEM lamp\"");
  std::size_t at = 0;
  Step step = ReadStep(words, at, place);
  // Any word left over, a ';' included, means the string held more than one step.
  if (at < words.size()) {
    throw InputError(place + " (\"" + Printable(text) + "\")",
                     "unexpected \"" + Printable(words[at]) + "\" after the node name; one step per string");
  }
  return step;
}

bool AnyStepUses(const std::vector<Step>& steps, ModuleKind kind) {
  return std::any_of(steps.begin(), steps.end(), [kind](const Step& step) { return step.module == kind; });
}

}  // namespace orvel::scene_tool
