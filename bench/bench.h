// Shared pieces of the benchmark program: a steady clock and the median of
// interleaved repetitions, so that ratios come from one run on one machine.
#pragma once

#include <algorithm>
#include <cstdio>
#include <vector>

#ifdef _WIN32
#include <windows.h>

inline double CounterFrequency() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return static_cast<double>(f.QuadPart);
  }();
  return frequency;
}

inline double NowMicroseconds() {
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return static_cast<double>(t.QuadPart) * 1e6 / CounterFrequency();
}
#else
// The native build of the drawing benchmark (bench/bench_native_main.cpp).
#include <chrono>

inline double CounterFrequency() { return 1e9; }

inline double NowMicroseconds() {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
#endif

// A timing of `inner` calls that spans fewer than this many ticks of the
// counter says nothing a ratio could divide by.
constexpr double MeasurableTicks = 100;

// Times `body` once, `inner` times in a row, and returns microseconds per call.
template <typename Body>
double TimeOnce(Body&& body, int inner) {
  double start = NowMicroseconds();
  for (int i = 0; i < inner; ++i) body();
  return (NowMicroseconds() - start) / inner;
}

inline double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Runs the contenders in turn, `rounds` times, and reports each one's median.
template <typename A, typename B>
void Compare(const char* what, const char* nameA, A&& a, const char* nameB, B&& b, int rounds, int inner,
             double* medianA, double* medianB) {
  std::vector<double> ta, tb;
  for (int r = 0; r < rounds; ++r) {
    ta.push_back(TimeOnce(a, inner));
    tb.push_back(TimeOnce(b, inner));
  }
  *medianA = Median(ta);
  *medianB = Median(tb);
  // A baseline below the clock's resolution makes any ratio noise: then the
  // cost over it is what was measured.
  if (*medianB * inner * CounterFrequency() / 1e6 < MeasurableTicks) {
    std::printf("%-44s %-22s %10.2f us   %-22s %10.2f us   over it %+.2f us (baseline below the clock's resolution)\n",
                what, nameA, *medianA, nameB, *medianB, *medianA - *medianB);
  } else {
    std::printf("%-44s %-22s %10.2f us   %-22s %10.2f us   ratio %6.2f\n", what, nameA, *medianA, nameB, *medianB,
                *medianA / *medianB);
  }
}

// Opens and reads the files a palette library load reads, the same way
// (one existence check and one read of the definition, one read of each
// palette), with no scanning: the floor a load is measured against.
void BareLoadReads(const char* definitionPath, const char* paletteFormat, const char* folder);
