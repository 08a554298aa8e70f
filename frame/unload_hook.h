// How ClearBinding comes to run when the library is unloaded, which differs
// between the platforms the modules are built for.
#pragma once

namespace orvel::frame {

// Called at every binding. Makes sure ClearBinding runs when the library is
// unloaded; a registration the platform refuses is tried again next time.
void ClearBindingAtUnload();

}  // namespace orvel::frame
