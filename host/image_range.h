// Where a PE file asks to be loaded: its preferred image base and the size
// of its image, from the file's own headers. A test run can take that range
// before the file is loaded, so that the loader has to place the module
// elsewhere and apply its base relocations, as it must in a host process
// crowded with other DLLs.
#pragma once

#include <cstdint>
#include <string>

namespace orvel::host {

struct ImageRange {
  uint64_t base = 0;
  uint32_t size = 0;
};

// False, with the reason in `error`, when `path` is not a PE32 or PE32+ file.
bool ReadImageRange(const std::string& path, ImageRange* range, std::string* error);

// Whether this run loads every module away from its preferred base: the
// environment variable ORVEL_LOAD_AWAY_FROM_BASE is set and not empty.
bool LoadAwayFromBase();

}  // namespace orvel::host
