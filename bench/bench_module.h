// What every benchmark program shares, whichever framework times it: the
// module under test, loaded and bound once; the size and repetition
// options; failures that fail the program; and a stack big enough for the
// plain recursive copy of a million-level chain.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "frame/extension_interfaces.h"
#include "host/module_contract.h"
#include "host/module_library.h"
#include "host/test_host_services.h"

namespace orvel::bench {

// A module bound to its own HostServices for the whole program. The
// services' allocator shows what the module asks of the host.
struct BenchModule {
  host::TestHostServices services;
  std::unique_ptr<host::ModuleLibrary> library;
  host::ModuleKind kind;

  // Loads the built module and binds it; ends the program on failure.
  static BenchModule& Open(host::ModuleKind kind);
  // A new extension object whose OperationData starts with `option`.
  I3DExSceneOperation8* NewObject(OptionCode option);
};

// --size=N (tree nodes, list entries) and --reps=N, taken out of argv before
// the framework reads the rest.
struct BenchOptions {
  std::size_t size = 1000000;
  int reps = 11;
};
BenchOptions TakeBenchOptions(int& argc, char** argv);

// Marks the run as failed: the program exits non-zero once all have run.
void ReportFailure(const std::string& what);
bool AnyFailure();

// Runs `routine(argument)` on a thread whose stack holds the plain recursive
// copy of a million-level chain: 1 GiB in a 64-bit process, half that in a
// 32-bit one, whose frames are half as big and whose address space has no
// room for more beside the scene. False when no such thread could be started.
bool RunOnLargeStack(void (*routine)(void*), void* argument);

}  // namespace orvel::bench
