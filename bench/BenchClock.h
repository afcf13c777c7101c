#pragma once
// Time and CPU figures of the benchmarks: wall seconds on the steady clock, user + system CPU seconds
// of this process or of its waited-for children, and the best cost of several runs.
#include <sys/resource.h>

#include <chrono>

struct Cost {
  double dWallS = 1e9;
  double dCpuS = 1e9;
};

// nWho: RUSAGE_SELF or RUSAGE_CHILDREN.
inline double CpuSeconds(int nWho) {
  rusage usage{};
  getrusage(nWho, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
