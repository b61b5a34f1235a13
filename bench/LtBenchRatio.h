#pragma once
// A console reporter that also remembers each benchmark's time per
// iteration, so that a program can print the ratios its goals are stated in
// (measured against a reference in the same run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class TLtRatioReporter : public benchmark::ConsoleReporter {
 public:
  std::map<std::string, std::pair<double, double>> Times;  // real, CPU
  void ReportRuns(const std::vector<Run>& Runs) override {
    for (const Run& R : Runs)
      if (!R.error_occurred)
        Times[R.benchmark_name()] = {R.GetAdjustedRealTime(), R.GetAdjustedCPUTime()};
    ConsoleReporter::ReportRuns(Runs);
  }
  // Real time is what a user waits for; CPU time is steadier on a busy machine.
  void Ratio(const char* A, const char* B) {
    if (Times.count(A) && Times.count(B) && Times[B].first > 0 && Times[B].second > 0)
      std::printf("%-32s : %-28s = %.2f real, %.2f CPU\n", A, B, Times[A].first / Times[B].first,
                  Times[A].second / Times[B].second);
  }
};
