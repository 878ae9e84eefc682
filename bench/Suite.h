#pragma once

// The benchmarks of one program, run in rounds: each round runs every benchmark once, in the
// order they were added, so that the two sides of a comparison (the system's way and its
// floor, the same work done with the libraries alone) take turns under the same load of the
// machine. After the rounds each comparison prints its ratio twice: the median of the
// rounds' ratios and the ratio of the best times, for wall time and for the CPU time of every
// thread of the process. A growth prints, for one kind of work at growing sizes, how much each
// size costs against the one before it, beside how much more work it is.
//
// `--rounds=N` (default 5) sets the number of rounds; `--once` runs one round in which a
// benchmark that fixes its own number of iterations runs one (ctest's run, which shows that
// each benchmark works, also under the sanitizers); every flag of Google Benchmark works as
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

    // The benchmarks of one kind of work, each with the size of its work, smallest first; the
    // growth of their wall and CPU times and of the named counters (a value per iteration,
    // such as the CPU time of a server in a child process) from each size to the next.
    void growth(std::string label, std::vector<std::pair<std::string, double>> sized,
                std::vector<std::string> counters = {}) {
        m_growths.push_back({std::move(label), std::move(sized), std::move(counters)});
    }

    // The iterations of a benchmark that fixes its own: n, or one in a run with `--once`. For
    // a benchmark's setup, which runs within run().
    int iterations(int n) const { return m_once ? 1 : n; }

    // Runs the rounds and prints the ratios; the program's exit status.
    int run(int argc, char** argv) {
        int rounds = 5;
        std::vector<char*> args;
        for (int i = 0; i < argc; ++i) {
            if (std::strncmp(argv[i], "--rounds=", 9) == 0)
                rounds = std::max(1, std::atoi(argv[i] + 9));
            else if (std::strcmp(argv[i], "--once") == 0)
                m_once = true;
            else
                args.push_back(argv[i]);
        }
        if (m_once) rounds = 1;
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
        printGrowths(reporter.times());
        benchmark::Shutdown();
        return 0;
    }

private:
    bool m_once = false;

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
    struct Growth {
        std::string label;
        std::vector<std::pair<std::string, double>> sized;
        std::vector<std::string> counters;
    };
    // Seconds per iteration of one run, and its counters.
    struct Time {
        double wall = 0, cpu = 0;
        std::map<std::string, double> counters;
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
                Time& time = m_times[name.substr(0, at)][std::atoi(name.c_str() + at + 7)];
                time.wall = run.real_accumulated_time / n;
                time.cpu = run.cpu_accumulated_time / n;
                for (const auto& [counter, value] : run.counters)
                    time.counters[counter] = value.value;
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
        return ratios(a, b, [field](const Time& t) { return t.*field; });
    }
    static std::pair<double, double> ratios(const std::map<int, Time>& a, const std::map<int, Time>& b,
                                            const std::function<double(const Time&)>& field) {
        std::vector<double> perRound;
        double bestA = 0, bestB = 0;
        for (const auto& [round, ta] : a) {
            const auto tb = b.find(round);
            if (tb == b.end() || field(tb->second) <= 0) continue;
            perRound.push_back(field(ta) / field(tb->second));
            bestA = perRound.size() == 1 ? field(ta) : std::min(bestA, field(ta));
            bestB = perRound.size() == 1 ? field(tb->second) : std::min(bestB, field(tb->second));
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

    // Each step from one size to the next: the median of the rounds' ratios of wall time, CPU
    // time and each counter.
    void printGrowths(const Times& times) const {
        for (const auto& g : m_growths) {
            std::printf("growth of %s:", g.label.c_str());
            for (std::size_t i = 1; i < g.sized.size(); ++i) {
                const auto& [smaller, from] = g.sized[i - 1];
                const auto& [larger, to] = g.sized[i];
                const auto a = times.find(larger);
                const auto b = times.find(smaller);
                std::printf("%s %g -> %g (work x%.3g):", i == 1 ? "" : ";", from, to, to / from);
                if (a == times.end() || b == times.end()) {
                    std::printf(" not run");
                    continue;
                }
                std::printf(" wall x%.2f, CPU x%.2f", ratios(a->second, b->second, &Time::wall).first,
                            ratios(a->second, b->second, &Time::cpu).first);
                for (const auto& counter : g.counters) {
                    const auto value = [&counter](const Time& t) {
                        const auto c = t.counters.find(counter);
                        return c == t.counters.end() ? 0.0 : c->second;
                    };
                    std::printf(", %s x%.2f", counter.c_str(), ratios(a->second, b->second, value).first);
                }
            }
            std::printf("\n");
        }
    }

    std::vector<Entry> m_benchmarks;
    std::vector<Comparison> m_comparisons;
    std::vector<Growth> m_growths;
};

} // namespace bench
