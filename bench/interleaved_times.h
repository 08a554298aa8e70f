// How every benchmark times its work, whichever program runs it (a Google
// Benchmark program, or the plain harness of the Windows build): three
// variants on the same input, taken in turn, and medians of what they took.
#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvel::bench {

// The three things a benchmark times on the same input: the module's
// Execute; the floor, the same host calls issued by a flat loop, which is
// what the host itself costs; and the peer, the operation written straight
// from its rules, which is what a user would otherwise run.
enum Variant { kModule, kFloor, kPeer, kVariants };
inline constexpr const char* kVariantNames[kVariants] = {"module", "floor", "peer"};

// Times of the variants, taken in turn within each repetition and in an
// order that rotates from one repetition to the next, so that a change of
// load on the machine falls on all of them alike. Ratios are medians of the
// ratios within each repetition.
class Interleaved {
 public:
  // Runs every variant once untimed: the first run of each pays for memory
  // the host touches for the first time.
  template <typename Run>
  void WarmUp(Run&& run) {
    for (int variant = 0; variant < kVariants; ++variant) run(static_cast<Variant>(variant));
  }
  // One repetition, each variant timed by `run(variant)`, which answers
  // seconds. Answers the module's.
  template <typename Run>
  double Repeat(Run&& run) {
    for (int turn = 0; turn < kVariants; ++turn) {
      const int variant = (repetitions_ + turn) % kVariants;
      Record(variant, run(static_cast<Variant>(variant)));
    }
    ++repetitions_;
    return seconds_[kModule].back();
  }

  double MedianSeconds(int variant) const;
  double MedianRatio(int variant, int base) const;
  // <variant>_ns per item, module/floor and module/peer: what bench/report.py
  // reads of every timed benchmark.
  std::vector<std::pair<std::string, double>> Counters(double items) const;

 private:
  void Record(int variant, double seconds);

  std::vector<double> seconds_[kVariants];
  int repetitions_ = 0;
};

double Median(std::vector<double> values);

// The benchmarks' timer, in seconds: the calling thread's time on the CPU,
// or under Windows, whose counts of it are too coarse, the clock.
double RunSeconds();
template <typename Work>
double TimeOf(Work&& work) {
  const double start = RunSeconds();
  work();
  return RunSeconds() - start;
}

// Makes the compiler produce `value` without letting it see a use, so that
// the floor's calls are not optimised away; as Google Benchmark's
// DoNotOptimize does it, so that the floor costs the same in either program.
template <typename T>
inline void Keep(const T& value) {
  if constexpr (std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(T*)) {
    asm volatile("" : : "r,m"(value) : "memory");
  } else {
    asm volatile("" : : "m"(value) : "memory");
  }
}

}  // namespace orvel::bench
