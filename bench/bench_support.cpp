#include "bench/bench_support.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/mirror/small_stack_thread.h"

namespace orvel::bench {

namespace {

bool failed = false;

void RunRegistered(void*) {
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
}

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

BenchModule& BenchModule::Open(const std::string& path, const GUID& classId) {
  // Never destroyed: the module stays loaded and bound until the program
  // ends, whatever order static objects go in.
  auto* module = new BenchModule();
  std::string error;
  module->library = host::ModuleLibrary::Open(path, &error);
  if (!module->library) {
    std::fprintf(stderr, "%s\n", error.c_str());
    std::exit(1);
  }
  module->classId = classId;
  module->library->InitRDCom(&module->services);
  return *module;
}

I3DExSceneOperation8* BenchModule::NewObject(OptionCode option) {
  IClassFactory* factory = nullptr;
  library->GetClassObject(&classId, &kIidClassFactory, reinterpret_cast<void**>(&factory));
  void* object = nullptr;
  if (factory == nullptr || factory->CreateInstance(nullptr, &kIidExtension, &object) != hr::kOk) {
    std::fprintf(stderr, "%s: no extension object\n", library->path().c_str());
    std::exit(1);
  }
  factory->Release();
  auto* operation = static_cast<I3DExSceneOperation8*>(object);
  std::memcpy(operation->GetOperationData(), &option, sizeof option);
  return operation;
}

BenchOptions TakeBenchOptions(int& argc, char** argv) {
  BenchOptions options;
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

void Interleaved::Record(int variant, double seconds) { seconds_[static_cast<std::size_t>(variant)].push_back(seconds); }

double Interleaved::MedianSeconds(int variant) const { return Median(seconds_[static_cast<std::size_t>(variant)]); }

double Interleaved::MedianRatio(int variant, int base) const {
  const std::vector<double>& over = seconds_[static_cast<std::size_t>(variant)];
  const std::vector<double>& under = seconds_[static_cast<std::size_t>(base)];
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) ratios.push_back(over[i] / under[i]);
  return Median(ratios);
}

void Interleaved::Report(benchmark::State& state, double items) const {
  for (int variant = 0; variant < kVariants; ++variant) {
    state.counters[std::string(kVariantNames[variant]) + "_ns"] = MedianSeconds(variant) / items * 1e9;
  }
  state.counters["module/floor"] = MedianRatio(kModule, kFloor);
  state.counters["module/peer"] = MedianRatio(kModule, kPeer);
}

double ThreadSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  if (values.size() % 2 != 0) return values[middle];
  const double upper = values[middle];
  return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))) / 2;
}

void ReportFailure(const std::string& what) {
  std::fprintf(stderr, "FAILED: %s\n", what.c_str());
  failed = true;
}

int RunBenchmarks(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!mirror_test::RunOnSmallStack(std::size_t{1} << 30, RunRegistered, nullptr)) {
    std::fprintf(stderr, "no thread with a 1 GiB stack\n");
    return 1;
  }
  return failed ? 1 : 0;
}

}  // namespace orvel::bench
