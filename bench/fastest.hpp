#pragma once
// Benchmarks judged by their fastest repetition, in microseconds a call: a busy machine only ever adds time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench {

// Five repetitions of b, with the "min" statistic that `fastest` keeps.
inline benchmark::internal::Benchmark* five_times(benchmark::internal::Benchmark* b) {
    return b->Repetitions(5)->ReportAggregatesOnly(true)->ComputeStatistics(
        "min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
}

// Prints the usual table and keeps each benchmark's fastest repetition.
class fastest : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> us;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "min")
                us[r.run_name.function_name] =
                    r.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(r.time_unit) * 1e6;
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace bench
