// The client's start: from the program's launch to its first screen (the log-in road's first
// page, printed by the terminal front end of a script), on a virtual display, so that a program
// that starts the browser engine with the display would do it here. Beside it the floor: the
// client's own program without a browser engine (start_floor, bench/start_floor_engine.cpp),
// which loads the same other libraries and shows the same screen. Each launch is a fresh
// process; the resident memory at the first screen is kept as a counter (MiB).
#include "ChildProgram.h"
#include "Suite.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <optional>
#include <string>

namespace {

struct Launch {
    double seconds = 0;
    double residentMiB = 0;
};

// The program's resident set, from /proc.
double residentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// Launches the program on a script that only quits, and waits for its first screen.
std::optional<Launch> launch(const std::string& program) {
    static foundation::TemporaryDirectory dir;
    const std::string script = dir.file("quit.txt");
    if (!foundation::FileManager::exists(script) &&
        !foundation::FileManager::writeFileAtomically(script, "quit\n"))
        return std::nullopt;
    // A data folder of its own each time: every launch is a first start of the day.
    foundation::TemporaryDirectory data;
    const auto start = std::chrono::steady_clock::now();
    bench::ChildProgram child({program, "--data-dir", data.path(), "--script", script});
    // The first screen, printed whole before the script's first command.
    const std::string& text = child.readUntil([](const std::string& out) {
        const auto window = out.find("Window (");
        return window != std::string::npos && out.find('\n', window) != std::string::npos;
    });
    if (text.find("Window (") == std::string::npos) return std::nullopt;
    return Launch{std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
                  residentMiB(child.pid())};
}

std::string programBeside(const char* self, const char* name) {
    const std::string path = self;
    const auto slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
}

std::string& benchProgram() {
    static std::string path;
    return path;
}

void measure(benchmark::State& state, const char* program) {
    if (!test_support::VirtualDisplay::ensure())
        return state.SkipWithError("Xvfb is not installed (scripts/setup installs it)");
    const std::string path = programBeside(benchProgram().c_str(), program);
    double memory = 0;
    for (auto _ : state) {
        const auto launched = launch(path);
        if (!launched) return state.SkipWithError("the program showed no first screen");
        state.SetIterationTime(launched->seconds);
        memory = launched->residentMiB;
    }
    state.counters["rss_MiB"] = memory;
}

void BM_ClientStarts(benchmark::State& state) {
    measure(state, "client");
}
void BM_ClientWithoutEngineStarts(benchmark::State& state) {
    measure(state, "start_floor");
}

} // namespace

int main(int argc, char** argv) {
    benchProgram() = argv[0];
    bench::Suite suite;
    const auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    suite.add("BM_ClientStarts", BM_ClientStarts, ms);
    suite.add("BM_ClientWithoutEngineStarts", BM_ClientWithoutEngineStarts, ms);
    suite.compare("start to first screen / the same program without an engine", "BM_ClientStarts",
                  "BM_ClientWithoutEngineStarts", 1.2, bench::Suite::Measure::Wall);
    return suite.run(argc, argv);
}
