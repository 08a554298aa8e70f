// Memory the tool frees is kept for its next allocation, not handed back
// to the system. A run over a large scene frees whole phases' worth of
// memory (the file's text once read, the scene's description once the
// host's nodes are built) just before it needs as much again, and on
// Linux fresh memory costs more to touch the first time (the system clears
// it, a page at a time) than most work done on it: some 2 µs a 4 KiB page,
// where writing the page again takes a tenth of that.
#pragma once

namespace orvel::scene_tool {

// Called once, before the first allocation that matters. Nothing where the
// C library has no such setting, or under AddressSanitizer, which keeps
// its own.
void KeepFreedMemory();

}  // namespace orvel::scene_tool
