#pragma once

// The benchmarks of one program, run in rounds: each round runs every benchmark once, in the
// order they were added, so that the two sides of a comparison (the system's way and its
// floor, the same work done with the libraries alone) take turns under the same load of the
// machine. After the rounds each comparison prints its ratio twice: the median of the
// rounds' ratios and the ratio of the best times, for wall time and for the CPU time of every
// thread of the process.
//
// `--rounds=N` (default 5) sets the number of rounds; every flag of Google Benchmark works as
// usual (`--benchmark_min_time=0.01` for a quick run, `--benchmark_filter=...`).

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

class Suite {
public:
    using Body = std::function<void(benchmark::State&)>;
    using Setup = std::function<void(benchmark::internal::Benchmark*)>;

    // What a goal bounds: the wall time, the CPU time, or both.
    enum class Measure { Wall, Cpu, Both };

    // A benchmark of the suite; setup sets its unit and the like (UseRealTime() for those
    // that wait for I/O, so that their iterations are counted in wall time).
    void add(std::string name, Body body, Setup setup = {}) {
        m_benchmarks.push_back({std::move(name), std::move(body), std::move(setup)});
    }

    // system / floor, with the goal for the median ratio (0: none).
    void compare(std::string label, std::string system, std::string floor, double goal = 0,
                 Measure measure = Measure::Both) {
        m_comparisons.push_back({std::move(label), std::move(system), std::move(floor), goal, measure});
    }

    // Runs the rounds and prints the ratios; the program's exit status.
    int run(int argc, char** argv) {
        int rounds = 5;
        std::vector<char*> args;
        for (int i = 0; i < argc; ++i) {
            if (std::strncmp(argv[i], "--rounds=", 9) == 0)
                rounds = std::max(1, std::atoi(argv[i] + 9));
            else
                args.push_back(argv[i]);
        }
        int count = static_cast<int>(args.size());
        benchmark::Initialize(&count, args.data());
        if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;

        for (int round = 1; round <= rounds; ++round) {
            for (const auto& b : m_benchmarks) {
                auto* registered =
                    benchmark::RegisterBenchmark((b.name + "/round:" + std::to_string(round)).c_str(),
                                                 [body = b.body](benchmark::State& state) { body(state); });
                registered->MeasureProcessCPUTime();
                if (b.setup) b.setup(registered);
            }
        }
        Reporter reporter;
        benchmark::RunSpecifiedBenchmarks(&reporter);
        printRatios(reporter.times(), rounds);
        benchmark::Shutdown();
        return 0;
    }

private:
    struct Entry {
        std::string name;
        Body body;
        Setup setup;
    };
    struct Comparison {
        std::string label, system, floor;
        double goal;
        Measure measure;
    };
    // Seconds per iteration of one run.
    struct Time {
        double wall = 0, cpu = 0;
    };
    using Times = std::map<std::string, std::map<int, Time>>; // by benchmark, by round

    class Reporter : public benchmark::ConsoleReporter {
    public:
        void ReportRuns(const std::vector<Run>& runs) override {
            ConsoleReporter::ReportRuns(runs);
            for (const auto& run : runs) {
                if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
                const std::string& name = run.run_name.function_name;
                const auto at = name.rfind("/round:");
                if (at == std::string::npos) continue;
                const double n = static_cast<double>(run.iterations);
                m_times[name.substr(0, at)][std::atoi(name.c_str() + at + 7)] = {
                    run.real_accumulated_time / n, run.cpu_accumulated_time / n};
            }
        }
        const Times& times() const { return m_times; }

    private:
        Times m_times;
    };

    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    }

    // The median of the rounds' ratios and the ratio of the best times; nothing without a
    // round in which both ran.
    static std::pair<double, double> ratios(const std::map<int, Time>& a, const std::map<int, Time>& b,
                                            double Time::*field) {
        std::vector<double> perRound;
        double bestA = 0, bestB = 0;
        for (const auto& [round, ta] : a) {
            const auto tb = b.find(round);
            if (tb == b.end() || tb->second.*field <= 0) continue;
            perRound.push_back(ta.*field / tb->second.*field);
            bestA = perRound.size() == 1 ? ta.*field : std::min(bestA, ta.*field);
            bestB = perRound.size() == 1 ? tb->second.*field : std::min(bestB, tb->second.*field);
        }
        if (perRound.empty()) return {0, 0};
        return {median(perRound), bestA / bestB};
    }

    void printRatios(const Times& times, int rounds) const {
        if (m_comparisons.empty()) return;
        std::printf(
            "\nratios of %d interleaved round%s: median of the rounds' ratios, ratio of the best times\n",
            rounds, rounds == 1 ? "" : "s");
        for (const auto& c : m_comparisons) {
            const auto a = times.find(c.system);
            const auto b = times.find(c.floor);
            if (a == times.end() || b == times.end()) {
                std::printf("%s: not run\n", c.label.c_str());
                continue;
            }
            const auto [wallMedian, wallBest] = ratios(a->second, b->second, &Time::wall);
            const auto [cpuMedian, cpuBest] = ratios(a->second, b->second, &Time::cpu);
            std::printf("%s: wall %.2fx median, %.2fx best; CPU %.2fx median, %.2fx best", c.label.c_str(),
                        wallMedian, wallBest, cpuMedian, cpuBest);
            if (c.goal > 0) {
                const bool wallMet = c.measure == Measure::Cpu || wallMedian <= c.goal;
                const bool cpuMet = c.measure == Measure::Wall || cpuMedian <= c.goal;
                const char* what = c.measure == Measure::Wall  ? "wall"
                                   : c.measure == Measure::Cpu ? "CPU"
                                                               : "wall and CPU";
                std::printf("; goal %s <= %.2fx: %s", what, c.goal, wallMet && cpuMet ? "met" : "NOT MET");
            }
            std::printf("\n");
        }
    }

    std::vector<Entry> m_benchmarks;
    std::vector<Comparison> m_comparisons;
};

} // namespace bench
