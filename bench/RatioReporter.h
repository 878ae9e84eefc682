#pragma once

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// Prints as usual and keeps each benchmark's wall time, so that a run can end with the ratio
// of the system's way to its floor.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                m_times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    // "LABEL: N.Nx", the time of one benchmark over the other's, when both ran.
    void printRatio(const char* label, const std::string& benchmark, const std::string& floor) const {
        const auto a = m_times.find(benchmark);
        const auto b = m_times.find(floor);
        if (a != m_times.end() && b != m_times.end() && b->second > 0)
            std::printf("%s: %.1fx\n", label, a->second / b->second);
    }

private:
    std::map<std::string, double> m_times;
};
