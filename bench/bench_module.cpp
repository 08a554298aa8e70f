/*
 * Loads the module under test once, makes its extension objects, strips the benchmark's own
 * options out of argv and keeps a program-wide failure flag. Open must run before NewObject, which
 * builds its factory from the library and kind that Open stores; a failure to load the library or
 * create an object ends the process.
 */
#include "bench/bench_module.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "host/module_session.h"
#include "tests/mirror/small_stack_thread.h"

namespace orvel::bench {

namespace {

// Set by ReportFailure and never cleared.
bool failed = false;

// A bad or non-positive count after `name`, such as "--reps=0" or "--reps=", ends the program with
// status 2.
bool TakeCount(const char* argument, const char* name, long long& value) {
  const std::size_t length = std::strlen(name);
  if (std::strncmp(argument, name, length) != 0) return false;
  char* end = nullptr;
  value = std::strtoll(argument + length, &end, 10);
  if (*end != '\0' || value < 1) {
    std::fprintf(stderr, "bad option %s\n", argument);
    std::exit(2);
  }
  return true;
}

}  // namespace

BenchModule& BenchModule::Open(host::ModuleKind kind) {
  // Never destroyed: the module stays loaded and bound until the program
  // ends, whatever order static objects go in.
  auto* module = new BenchModule();
  std::string error;
  module->library = host::ModuleLibrary::Open(host::Facts(kind).path(), &error);
  if (!module->library) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  module->kind = kind;
  module->library->InitRDCom(&module->services);
  return *module;
}

I3DExSceneOperation8* BenchModule::NewObject(OptionCode option) {
  IClassFactory* factory = host::NewFactory(*library, kind);
  void* object = nullptr;
  if (factory == nullptr || factory->CreateInstance(nullptr, &host::kIdExtension, &object) != hr::kOk) {
    std::fprintf(stderr, "%s: no extension object\n", library->path().c_str());
    std::exit(1);
  }
  factory->Release();
  auto* operation = static_cast<I3DExSceneOperation8*>(object);
  host::WriteOptionCode(operation, option);
  return operation;
}

BenchOptions TakeBenchOptions(int& argc, char** argv) {
  BenchOptions options;
  // Each argument not taken moves down to `kept`, so "prog --size=10 --x" ends as {"prog", "--x"}
  // with argc 2; a repeated option keeps its last value.
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    long long value = 0;
    if (TakeCount(argv[i], "--size=", value)) {
      options.size = static_cast<std::size_t>(value);
    } else if (TakeCount(argv[i], "--reps=", value)) {
      options.reps = static_cast<int>(value);
    } else {
      argv[kept++] = argv[i];
    }
  }
  argc = kept;
  return options;
}

void ReportFailure(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  failed = true;
}

bool AnyFailure() { return failed; }

bool RunOnLargeStack(void (*routine)(void*), void* argument) {
  // 8 << 27 is 1 GiB with 8-byte pointers; 4 << 27 is 512 MiB with 4-byte ones.
  return mirror_test::RunOnSmallStack(std::size_t{sizeof(void*)} << 27, routine, argument);
}

}  // namespace orvel::bench
