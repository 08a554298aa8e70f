// make_seeds DIRECTORY          writes the seed corpus to DIRECTORY/<module>/
// make_seeds --check DIRECTORY  fails unless DIRECTORY/<module>/ holds exactly it
//
// The corpus is spelled in seed_corpus.cpp, in the grammar the sessions
// read; fuzz/corpus is its committed copy.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "fuzz/seed_writer.h"

namespace fs = std::filesystem;

namespace {

// The whole file as bytes; a file that cannot be opened reads as empty.
std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  // Check mode needs exactly three arguments with --check first; anything other than that or a
  // lone directory is a usage error, exit 2.
  const bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: %s [--check] DIRECTORY\n", argv[0]);
    return 2;
  }
  // The directory is the last argument in both modes.
  const fs::path directory = argv[argc - 1];
  int differences = 0;
  for (const char* module : {"pinmark", "twinflip"}) {
    std::set<std::string> written;
    for (const orvel::fuzz::Seed& seed : orvel::fuzz::SeedsFor(module)) {
      const fs::path path = directory / module / seed.name;
      // Names are kept so the check can find files in the directory that no seed writes.
      written.insert(seed.name);
      if (!check) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
      } else if (!fs::exists(path) || ReadFile(path) != seed.bytes) {
        std::fprintf(stderr, "%s: not the seed written by seed_corpus.cpp (run make_seeds %s)\n", path.string().c_str(),
                     directory.string().c_str());
        ++differences;
      }
    }
    // Writing never looks for stray files, and an absent module directory has already shown up as
    // missing seeds.
    if (!check || !fs::is_directory(directory / module)) continue;
    for (const fs::directory_entry& entry : fs::directory_iterator(directory / module)) {
      if (written.count(entry.path().filename().string()) == 0) {
        std::fprintf(stderr, "%s: a seed that seed_corpus.cpp does not write\n", entry.path().string().c_str());
        ++differences;
      }
    }
  }
  // Exit 1 when any difference was found.
  return differences == 0 ? 0 : 1;
}
