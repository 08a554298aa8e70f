// A step: which module's operation runs, with which settings, on which node.
//
//   pinmark  CODE NODE
//   twinflip CODE [keep=N] NODE
//
// CODE is any four bytes, since a module decides what its codes mean,
// or "-" for the code the new object starts with (the module's default).
// keep=N writes N (0 to 255) into KeepTranslation; without it the object
// keeps the flag it starts with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "frame/abi.h"
#include "host/module_contract.h"

namespace orvel::scene_tool {

using host::ModuleKind;

struct Step {
  ModuleKind module;
  std::optional<OptionCode> option;  // none: the object's own
  std::optional<uint8_t> keep;       // none: the object's own
  std::string node;
  std::string text;   // as written, words joined by one space
  std::string place;  // where it was written, for messages
};

// Whether any of `steps` runs the operation of a module of `kind`: which
// modules a run has to load.
bool AnyStepUses(const std::vector<Step>& steps, ModuleKind kind);

// Steps written as words on the command line. Words may hold several words
// ("pinmark HMEM lamp") and a ";" between steps is allowed but not needed.
std::vector<Step> ParseCommandLineSteps(const std::vector<std::string>& arguments);
// One step written as one string, at `place` ("scene.json: steps[2]").
Step ParseStepText(const std::string& text, const std::string& place);

std::string OptionText(OptionCode code);  // the four letters, control characters escaped

// What a step does not do that its author may have meant, when its code is
// none of its module's variants ("sxax"); none for the others and for "-".
std::optional<std::string> UnknownCodeWarning(const Step& step);

}  // namespace orvel::scene_tool
