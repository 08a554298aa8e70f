// How much of the process's own heap is in use: memory the C runtime hands
// out, which is not the host's and which the recording allocator never sees.
// For checking that something the module asks of the runtime stays bounded.
#pragma once

#include <cstddef>
#include <optional>

namespace orvel::host {

// Bytes in use on the heap of the C runtime's allocator; none where the
// platform gives no count.
std::optional<std::size_t> ProcessHeapBytesInUse();

}  // namespace orvel::host
