#pragma once

// Shared by the bench_*.cpp programs: time an operation and print the one
// comparison line scripts/bench collects.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

namespace korvane::bench {

// Keeps a computed value alive so the optimiser cannot drop the work.
template <typename T>
inline void keep(const T& value) {
  asm volatile("" : : "r,m"(value) : "memory");
}

// Mean time of one call of `operation` over one batch of `per_batch` calls,
// in microseconds.
template <typename Operation>
double batch_micros(Operation& operation, int per_batch) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < per_batch; ++i) operation();
  const std::chrono::duration<double, std::micro> elapsed = std::chrono::steady_clock::now() - start;
  return elapsed.count() / per_batch;
}

inline double median_of(std::vector<double>& samples) {
  const auto middle = samples.begin() + static_cast<std::ptrdiff_t>(samples.size() / 2);
  std::ranges::nth_element(samples, middle);
  return *middle;
}

// Median time of one call of `operation`, in microseconds, over `batches`
// batches of `per_batch` calls after one warm-up batch.
template <typename Operation>
double median_micros(Operation&& operation, int per_batch, int batches = 31) {
  (void)batch_micros(operation, per_batch);
  std::vector<double> samples;
  samples.reserve(static_cast<std::size_t>(batches));
  for (int b = 0; b < batches; ++b) samples.push_back(batch_micros(operation, per_batch));
  return median_of(samples);
}

// Median times of `ours` and `floor` as median_micros gives them, their
// batches taken in turn so that a change in the machine's load or clock
// during the run falls on both sides alike.
template <typename Ours, typename Floor>
std::pair<double, double> paired_median_micros(Ours&& ours, Floor&& floor, int per_batch, int batches = 31) {
  (void)batch_micros(ours, per_batch);
  (void)batch_micros(floor, per_batch);
  std::vector<double> ours_samples;
  std::vector<double> floor_samples;
  for (int b = 0; b < batches; ++b) {
    ours_samples.push_back(batch_micros(ours, per_batch));
    floor_samples.push_back(batch_micros(floor, per_batch));
  }
  return {median_of(ours_samples), median_of(floor_samples)};
}

// bench <name> ours=<value><unit> floor=<value><unit> ratio=<x.xx> goal<=<y.y>
inline void report(std::string_view name, double ours, double floor, std::string_view unit,
                   double goal) {
  std::printf("bench %.*s ours=%.2f%.*s floor=%.2f%.*s ratio=%.2f goal<=%.1f\n",
              static_cast<int>(name.size()), name.data(), ours, static_cast<int>(unit.size()),
              unit.data(), floor, static_cast<int>(unit.size()), unit.data(), ours / floor, goal);
  std::fflush(stdout);
}

}  // namespace korvane::bench
