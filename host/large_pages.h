// Where the system backs memory with pages of 4 KiB unless asked otherwise
// (Linux's transparent huge pages in their madvise mode), the lists and
// nodes of a scene of a million nodes take tens of thousands of page faults
// to touch the first time, a good part of the time reading and building it
// takes. Asked for large pages before it is touched, a block takes some
// hundreds.
#pragma once

#include <cstddef>

namespace orvel::host {

// A hint for the whole pages within [data, data + bytes): elsewhere, or
// where the system refuses, nothing changes.
void PreferLargePages(const void* data, std::size_t bytes);

}  // namespace orvel::host
