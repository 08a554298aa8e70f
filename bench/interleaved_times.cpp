#include "bench/interleaved_times.h"

#include <algorithm>
#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <time.h>
#endif

namespace orvel::bench {

void Interleaved::Record(int variant, double seconds) { seconds_[static_cast<std::size_t>(variant)].push_back(seconds); }

double Interleaved::MedianSeconds(int variant) const { return Median(seconds_[static_cast<std::size_t>(variant)]); }

double Interleaved::MedianRatio(int variant, int base) const {
  const std::vector<double>& over = seconds_[static_cast<std::size_t>(variant)];
  const std::vector<double>& under = seconds_[static_cast<std::size_t>(base)];
  std::vector<double> ratios;
  for (std::size_t i = 0; i < over.size() && i < under.size(); ++i) ratios.push_back(over[i] / under[i]);
  return Median(ratios);
}

std::vector<std::pair<std::string, double>> Interleaved::Counters(double items) const {
  std::vector<std::pair<std::string, double>> counters;
  for (int variant = 0; variant < kVariants; ++variant) {
    counters.emplace_back(std::string(kVariantNames[variant]) + "_ns", MedianSeconds(variant) / items * 1e9);
  }
  counters.emplace_back("module/floor", MedianRatio(kModule, kFloor));
  counters.emplace_back("module/peer", MedianRatio(kModule, kPeer));
  return counters;
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  const std::size_t middle = values.size() / 2;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle), values.end());
  if (values.size() % 2 != 0) return values[middle];
  const double upper = values[middle];
  return (upper + *std::max_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(middle))) / 2;
}

#if defined(_WIN32)
// The clock. Windows counts a thread's time on the CPU in ticks of its
// scheduler, and wine in those of the Linux kernel, 10 ms: as long as a
// whole run on a small scene. On a machine shared with other programs the
// clock also counts time spent waiting for a CPU; the interleaving puts
// that on all three variants alike.
double RunSeconds() {
  LARGE_INTEGER count;
  LARGE_INTEGER frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}
#else
// The calling thread's own time on the CPU rather than the clock's: on a
// machine shared with other programs, time spent waiting for a CPU is not
// the code's.
double RunSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}
#endif

}  // namespace orvel::bench
