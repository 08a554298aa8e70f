// Runs a routine on a thread of its own with a small, fixed stack, the way a
// host might call a module from a worker thread.
#pragma once

#include <cstddef>

#include "frame/extension_interfaces.h"

namespace orvel::mirror_test {

// Runs `routine(argument)` on a new thread whose stack is `stackBytes`, and
// waits for it. False when no such thread could be started.
bool RunOnSmallStack(std::size_t stackBytes, void (*routine)(void*), void* argument);

// `object`'s Execute on `node`, as the host calls it, on such a thread; its
// result goes to `*result`. False when no such thread could be started.
bool ExecuteOnSmallStack(std::size_t stackBytes, I3DExSceneOperation8* object, SceneNode* node, bool* result);

}  // namespace orvel::mirror_test
