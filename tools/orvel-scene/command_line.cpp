/*
 * Turns the words of argv into a CommandLine: options and their values, an optional scene file and
 * the step words in order. It throws an InputError at the first word it cannot accept, which main
 * turns into exit code 2 before any step runs. Options are taken until a bare "--" and may stand
 * before, between or after the other words. Only the first word that is neither an option nor the
 * start of a step names the scene file, and without one main uses the embedded sample scene.
 */
#include "tools/orvel-scene/command_line.h"

#include "tools/orvel-scene/read/input_error.h"
#include "tools/orvel-scene/report/float_text.h"

namespace orvel::scene_tool {

// Printed as it stands by main for --version, before any scene is read.
const char kVersion[] = "orvel-scene 2 (scene format 1, JSON report format 2)\n";

// Printed by main for --help or -h; the options it lists are the ones ParseCommandLine accepts, so
// an option added there belongs here too.
const char kUsage[] =
    "usage: orvel-scene [OPTIONS] [SCENE.json] [STEP...]\n"
    "\n"
    "Plays the host for OrvelPinmark and OrvelTwinflip on a scene and shows what\n"
    "each step did. Without SCENE.json the embedded sample scene is used, and\n"
    "without steps those of the scene file (for the sample: four that show both\n"
    "operations).\n"
    "\n"
    "steps, run in order in one process, so module state carries over:\n"
    "  pinmark CODE NODE              e.g. pinmark HMEM lamp, pinmark HLPA table\n"
    "  twinflip CODE [keep=N] NODE    e.g. twinflip SXAY keep=0 arm\n"
    "  CODE is any four bytes (pinmark knows HMEM and HLPA, twinflip SXAX, SXAY\n"
    "  and SXAZ), or - for the code the new object starts with; without keep=\n"
    "  the object keeps the flag it starts with. NODE may be a copy an earlier\n"
    "  step made: a copy of arm is arm', then arm'2, arm'3, ...\n"
    "\n"
    "options:\n"
    "  --pinmark FILE    the OrvelPinmark module (default: built beside the tool,\n"
    "                    or $ORVEL_PINMARK_MODULE)\n"
    "  --twinflip FILE   the OrvelTwinflip module (default likewise, or\n"
    "                    $ORVEL_TWINFLIP_MODULE)\n"
    "  --module FILE     a module of either class; the class it offers decides\n"
    "  --trace           add the host's calls of each step, with the values read\n"
    "                    and written\n"
    "  --json            print the same as JSON\n"
    "  --full            every line of long listings (else the first and last)\n"
    "  --svg FILE        draw the scene before and after each step\n"
    "  --html FILE       a page that shows each step in 3-D, before and after, in\n"
    "                    any current browser, with no server\n"
    "  --save FILE       write the scene after the last step (or as read, with\n"
    "                    no steps), in the scene format, for a later run\n"
    "  -h, --help        this text\n"
    "  --version         the version\n"
    "\n"
    "scene file (JSON; every field may be left out):\n"
    "  {\"nodes\": {\"NAME\": {\"children\": [NAME...],\n"
    "     \"transform\": {\"m\": [9 numbers, by rows], \"t\": [x, y, z], \"s\": s},\n"
    "     \"placement\": {...}  (default: one record with the transform)\n"
    "     \"frame\": {...}      (default: the transform composed with the parents')\n"
    "     \"pivot\": [x, y, z], \"axisScale\": [x, y, z],\n"
    "     \"box\": [x0, y0, z0, x1, y1, z1], \"list\": [NAME...]}, ...},\n"
    "   \"steps\": [\"pinmark HMEM lamp\", ...]}\n"
    "\n"
    "Warnings go to stderr and leave the exit code as it is.\n"
    "exit codes: 0 done, 1 a module or the host failed while running, or an\n"
    "output could not be written; 2 bad input (found before any step runs).\n"
    "\n"
    "More in tools/orvel-scene/README.md.\n";

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  // After "--" every word, even one that starts with a dash, is a scene file or a step word.
  bool options = true;
  // Stays true only until the first word that is not an option, so no later word can become the
  // scene file.
  bool first = true;
  for (int i = 1; i < argc; ++i) {
    std::string word = argv[i];
    if (options && word == "--") {
      options = false;
      continue;
    }
    // rfind at position 0 tests only for the prefix.
    if (options && word.rfind("--", 0) == 0) {
      std::string name = word;
      std::optional<std::string> value;
      // Split at the first '=', so "--svg=a=b.svg" gives the name "--svg" and the value "a=b.svg".
      if (const auto equals = word.find('='); equals != std::string::npos) {
        name = word.substr(0, equals);
        value = word.substr(equals + 1);
      }
      const bool takesFile = name == "--pinmark" || name == "--twinflip" || name == "--module" || name == "--svg" ||
                             name == "--html" || name == "--save";
      // A file option without '=' takes the next argument whatever it looks like, so "--svg
      // --json" names a file "--json". It throws only when argv has ended.
      if (takesFile && !value) {
        if (i + 1 >= argc) throw InputError("command line: " + name, "needs a file name");
        value = argv[++i];
      }
      // "--trace=1" is refused here rather than read as --trace.
      if (!takesFile && value) throw InputError("command line: " + name, "takes no value");
      // A repeated file option keeps its last value, except --module, which gathers every file
      // given.
      if (name == "--pinmark") {
        line.pinmarkFile = value;
      } else if (name == "--twinflip") {
        line.twinflipFile = value;
      } else if (name == "--module") {
        // value is always set here, since --module is one of the options that take a file.
        line.moduleFiles.push_back(*value);
      } else if (name == "--svg") {
        line.svgFile = value;
      } else if (name == "--html") {
        line.htmlFile = value;
      } else if (name == "--save") {
        line.saveFile = value;
      } else if (name == "--full") {
        line.full = true;
      } else if (name == "--version") {
        line.version = true;
      } else if (name == "--trace") {
        line.trace = true;
      } else if (name == "--json") {
        line.json = true;
      } else if (name == "--help") {
        line.help = true;
      } else {
        throw InputError("command line: " + Printable(name), "unknown option; see orvel-scene --help");
      }
      continue;
    }
    // "-" alone is a code ("twinflip - lamp"); other words with a dash are
    // options, so that "-h" is never taken for a scene file.
    if (options && word.size() > 1 && word[0] == '-') {
      if (word == "-h") {
        line.help = true;
        continue;
      }
      throw InputError("command line: " + Printable(word), "unknown option; see orvel-scene --help");
    }
    // The word up to its first space, tab or semicolon, so that both a bare "pinmark" and a whole
    // step given as one quoted word, "pinmark HMEM lamp", are seen as the start of a step.
    const std::string lead = word.substr(0, word.find_first_of(" \t;"));
    // "orvel-scene pinmark HMEM lamp" has no scene file, and its three words all become step words
    // in order.
    if (first && lead != "pinmark" && lead != "twinflip") {
      line.sceneFile = word;
    } else {
      line.stepWords.push_back(word);
    }
    // Also set for step words, so that a word after a step is never taken for the scene file.
    first = false;
  }
  return line;
}

}  // namespace orvel::scene_tool
