// The help page's load in the browser engine (on a virtual display of its own, the stand-in's
// web site in a child process), three ways:
// - the app's web page, opened as a tap opens it: aboutWebPageViewController pushed (animated)
//   on a stack in a window, the window drawn after each turn of the loop that ran something,
//   at most every 16 ms, as the window front end draws it, until its title shows in the bar and
//   its text can be read; on the way, the time from the tap to the first frame drawn and the
//   longest turn of the loop (the screen held still that long);
// - the platform's web view alone, until its title and text have been read after the load;
// - the floor: the engine alone, through its own C interface in a program of its own
//   (web_page_floor, nothing of this project's code), until the load has finished.
// The app's engine comes from its module (libsc_web_engine.so) through the program's loader, as
// in the client: this program does not link it. Each way first in a process of its own, the
// module (the floor: the engine's libraries) not yet loaded: the engine's first load counts the
// libraries' load and the engine's start (the floor from its launch), and so does the app's
// page, which loads them when it asks for the engine, as the client's first page does. Then
// again and again with the engine running, each load in a view of its own (the floor's in its
// program, started once). The web view and the page must add little to the engine's own load.
#include "ChildProgram.h"
#include "StandinProcess.h"
#include "Suite.h"
#include "apps/aboutWebPageViewController.h"
#include "cmake/build_paths.h"
#include "common/environment/AppEnvironment.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/TemporaryDirectory.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Frames.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/webkit/WebKitLoader.h"
#include "tests/support/xvfb.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>

using namespace school;

namespace {

const core::Duration kWait = core::seconds(60);
constexpr const char* kTitle = "使用帮助";
constexpr const char* kHelpPath = "/phone/help/help.html";

// What the app's page took: from the tap to the first frame drawn after it, and to its text
// shown; the longest turn of the loop on the way (within the loop's wait for I/O, 20 ms).
struct PageTimes {
    double frameMs = -1;
    double textMs = -1;
    double holdMs = 0;
};

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The app's page, pushed on a stack in a window as a tap pushes it, the window drawn as the
// window front end draws it: its engine comes from the web view's factory. Nothing when it did
// not show in the wait.
std::optional<PageTimes> openAppPage(core::RunLoop& loop, const std::string& url) {
    using Clock = std::chrono::steady_clock;
    auto window = std::make_shared<ui::Window>();
    auto nav = std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    const double scale = ui::Screen::main().scale();
    auto draw = [&] {
        window->layoutIfNeeded();
        benchmark::DoNotOptimize(ui::Renderer::snapshot(*window, scale));
        ui::Frames::shown();
    };
    draw(); // the screen the tap is on
    PageTimes times;
    const auto tap = Clock::now();
    auto page = aboutWebPageViewController::initWithUrl(url);
    nav->pushViewController(page, true);
    loop.runOnce();
    draw();
    times.frameMs = msSince(tap);
    auto lastFrame = Clock::now();
    auto lastTurn = lastFrame;
    const bool shown = loop.runUntil(
        [&] {
            const auto now = Clock::now();
            times.holdMs =
                std::max(times.holdMs, std::chrono::duration<double, std::milli>(now - lastTurn).count());
            if (now - lastFrame >= std::chrono::milliseconds(16)) {
                draw();
                lastFrame = Clock::now();
            }
            lastTurn = Clock::now();
            return page->title() == kTitle && page->webView() && !page->webView()->document().text.empty();
        },
        kWait);
    times.textMs = msSince(tap);
    window->setRootViewController(nullptr);
    if (!shown) return std::nullopt;
    return times;
}

// A web view of its own on the engine, until its title and text have been read.
bool loadInWebView(core::RunLoop& loop, std::unique_ptr<ui::WebEngine> engine, const std::string& url) {
    if (!engine) return false;
    auto web = ui::WebView::createWithEngine(std::move(engine), {0, 0, 320, 504});
    web->loadRequest(url);
    return loop.runUntil([&] { return web->title() == kTitle && !web->document().text.empty(); }, kWait);
}

// The floor's program (web_page_floor), beside this one.
std::string& floorProgram() {
    static std::string path;
    return path;
}

std::string scaleText() {
    return std::to_string(ui::Screen::main().scale());
}

class Bench {
public:
    // Made in main before the first thread: the stand-in's process is forked.
    static void prepare() { standin(); }
    static Bench& shared() {
        if (!instance()) instance().reset(new Bench);
        return *instance();
    }
    // Before main returns, so that the environment ends while the platform's statics live.
    static void end() { instance().reset(); }

    const std::string& error() const { return m_error; }
    // The client's configuration for the stand-in, as JSON.
    const std::string& configText() const { return m_configText; }
    const std::string& url() const { return m_url; }

    std::optional<PageTimes> appPageOpens() { return openAppPage(m_loop, m_url); }
    bool webViewLoads() { return loadInWebView(m_loop, m_engine->factory()(), m_url); }
    // The floor's load with its engine running, in its program: milliseconds, or nothing.
    std::optional<double> engineLoads() {
        if (!m_floor) {
            m_floor = std::make_unique<bench::ChildProgram>(
                std::vector<std::string>{floorProgram(), m_url, scaleText(), "--serve"}, true);
            if (m_floor->readUntil(hasLine) != "ready\n") return std::nullopt;
            m_floor->take();
        }
        if (!m_floor->writeLine("load")) return std::nullopt;
        m_floor->readUntil(hasLine);
        const std::string line = m_floor->take();
        return line.empty() ? std::nullopt : std::optional<double>(std::atof(line.c_str()));
    }

    static bool hasLine(const std::string& text) { return text.find('\n') != std::string::npos; }

    ~Bench() {
        m_floor.reset();
        ui::WebView::setEngineFactory({});
        m_engine.reset();
        m_env.reset();
    }

private:
    static std::unique_ptr<Bench>& instance() {
        static std::unique_ptr<Bench> bench;
        return bench;
    }
    static bench::StandinProcess& standin() {
        static bench::StandinProcess process("/dev/shm", "web-page-bench-pass-phrase-0123456789-abcdefghij");
        return process;
    }

    Bench() {
        if (!test_support::VirtualDisplay::ensure()) {
            m_error = "Xvfb is not installed (scripts/setup installs it)";
            return;
        }
        auto config = standin().config();
        if (!config) {
            m_error = "the stand-in did not start";
            return;
        }
        m_configText = foundation::json::write(standin().configDocument().value_or(foundation::Value()))
                           .valueOr(std::string());
        graphics::Image::setResourceDirectory(std::string(SC_SOURCE_DIR) + "/resources");
        AppEnvironment::Options options;
        options.dataRoot = m_clientDir.path();
        options.config = std::move(config).value();
        m_env = std::make_unique<AppEnvironment>(std::move(options));
        m_url = AppConfig::webServer() + kHelpPath;
        m_engine = std::make_unique<webkit::WebKitLoader>(
            m_loop, webkit::WebKitLoader::Options{{{}, ui::Screen::main().scale()}, {}});
        // Started here, so that every load of this process meets it running.
        auto first = m_engine->factory()();
        if (first) m_loop.runUntil([&] { return !first->isStarting(); }, kWait);
        if (!m_engine->isRunning()) {
            m_error = "the engine did not start";
            return;
        }
        ui::WebView::setEngineFactory(m_engine->factory());
        Util::getCurrentUserInfo()->connection().networkStatus = 2;
    }

    // The client's lines are not wanted.
    core::Log::Scope m_quiet{core::Log::discard()};
    core::RunLoop m_loop;
    foundation::TemporaryDirectory m_clientDir;
    std::unique_ptr<AppEnvironment> m_env;
    std::unique_ptr<webkit::WebKitLoader> m_engine;
    std::unique_ptr<bench::ChildProgram> m_floor;
    std::string m_url;
    std::string m_error;
    std::string m_configText;
};

// --- The first load, in a process of its own

// The process's resident set, from /proc (MiB).
double residentMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return 0;
}

// What a first load measures: from its open to the page shown, the libraries loaded and the
// engine started on the way; the app's page also from the tap to its first frame, and its
// longest turn; the resident memory before the open and with the page shown.
struct FirstLoad {
    double ms = -1;
    double frameMs = 0;
    double holdMs = 0;
    double residentBefore = 0;
    double residentShown = 0;
};

// In a child of this program: the app's page or the web view.
FirstLoad firstLoad(const std::string& kind, const foundation::Config& config) {
    FirstLoad out;
    core::Log::Scope quiet{core::Log::discard()};
    core::RunLoop loop;
    foundation::TemporaryDirectory dir;
    graphics::Image::setResourceDirectory(std::string(SC_SOURCE_DIR) + "/resources");
    AppEnvironment::Options options;
    options.dataRoot = dir.path();
    options.config = config;
    AppEnvironment env(std::move(options));
    Util::getCurrentUserInfo()->connection().networkStatus = 2;
    const std::string url = AppConfig::webServer() + kHelpPath;
    // As the program has it: nothing of the engine is loaded before it is asked for.
    webkit::WebKitLoader engine(loop, {{{}, ui::Screen::main().scale()}, {}});
    out.residentBefore = residentMiB();
    if (kind == "app") {
        // The engine starts when the page asks for it, as the program's does.
        ui::WebView::setEngineFactory(engine.factory());
        const auto times = openAppPage(loop, url);
        ui::WebView::setEngineFactory({});
        if (!times) return out;
        out.ms = times->textMs;
        out.frameMs = times->frameMs;
        out.holdMs = times->holdMs;
    } else {
        const auto start = std::chrono::steady_clock::now();
        if (!loadInWebView(loop, engine.factory()(), url)) return out;
        out.ms = msSince(start);
    }
    out.residentShown = residentMiB();
    return out;
}

class FirstLoads {
public:
    static FirstLoads& shared() {
        static FirstLoads loads;
        return loads;
    }
    static void setProgram(std::string path) { program() = std::move(path); }

    // One child's figures; nothing when it failed.
    std::optional<FirstLoad> measure(const std::string& kind) {
        if (m_configFile.empty()) return std::nullopt;
        bench::ChildProgram child({program(), "--first=" + kind, "--config=" + m_configFile});
        std::istringstream text(child.readUntil([](const std::string&) { return false; }));
        if (!child.finish(false)) return std::nullopt;
        FirstLoad load;
        if (!(text >> load.ms >> load.frameMs >> load.holdMs >> load.residentBefore >> load.residentShown) ||
            load.ms <= 0)
            return std::nullopt;
        return load;
    }

    // The floor: its program from its launch to its finished load.
    std::optional<FirstLoad> measureFloor() {
        if (m_configFile.empty()) return std::nullopt;
        const auto start = std::chrono::steady_clock::now();
        bench::ChildProgram child({floorProgram(), Bench::shared().url(), scaleText()});
        std::istringstream text(child.readUntil(Bench::hasLine));
        FirstLoad load;
        load.ms = msSince(start);
        std::string word;
        if (!(text >> word >> load.residentBefore >> load.residentShown) || word != "loaded")
            return std::nullopt;
        if (!child.finish(false)) return std::nullopt;
        return load;
    }

private:
    static std::string& program() {
        static std::string path;
        return path;
    }
    FirstLoads() {
        // The display and the stand-in are the parent's.
        if (!test_support::VirtualDisplay::ensure() || Bench::shared().configText().empty()) return;
        m_configFile = m_dir.file("config.json");
        if (!foundation::FileManager::writeFileAtomically(m_configFile, Bench::shared().configText()))
            m_configFile.clear();
    }

    foundation::TemporaryDirectory m_dir;
    std::string m_configFile;
};

void runFirst(benchmark::State& state, const std::string& kind) {
    FirstLoad last;
    for (auto _ : state) {
        const auto load =
            kind == "engine" ? FirstLoads::shared().measureFloor() : FirstLoads::shared().measure(kind);
        if (!load) return state.SkipWithError("the help page did not open in a process of its own");
        state.SetIterationTime(load->ms / 1000);
        last = *load;
    }
    if (kind == "app") {
        state.counters["frame_ms"] = last.frameMs;
        state.counters["hold_ms"] = last.holdMs;
    }
    state.counters["rss_MiB_before"] = last.residentBefore;
    state.counters["rss_MiB_shown"] = last.residentShown;
}

void BM_FirstAppPageOpens(benchmark::State& state) {
    runFirst(state, "app");
}
void BM_FirstWebViewLoads(benchmark::State& state) {
    runFirst(state, "webview");
}
void BM_FirstEngineLoads(benchmark::State& state) {
    runFirst(state, "engine");
}

// --- Later loads, with the engine running

void BM_AppPageOpens(benchmark::State& state) {
    Bench& bench = Bench::shared();
    if (!bench.error().empty()) return state.SkipWithError(bench.error().c_str());
    PageTimes most;
    for (auto _ : state) {
        const auto times = bench.appPageOpens();
        if (!times) return state.SkipWithError("the help page did not open");
        most.frameMs = std::max(most.frameMs, times->frameMs);
        most.holdMs = std::max(most.holdMs, times->holdMs);
    }
    state.counters["frame_ms_most"] = most.frameMs;
    state.counters["hold_ms_most"] = most.holdMs;
}
void BM_WebViewLoads(benchmark::State& state) {
    Bench& bench = Bench::shared();
    if (!bench.error().empty()) return state.SkipWithError(bench.error().c_str());
    for (auto _ : state)
        if (!bench.webViewLoads()) return state.SkipWithError("the help page did not load");
}
void BM_EngineLoads(benchmark::State& state) {
    Bench& bench = Bench::shared();
    if (!bench.error().empty()) return state.SkipWithError(bench.error().c_str());
    for (auto _ : state) {
        const auto ms = bench.engineLoads();
        if (!ms) return state.SkipWithError("the engine alone did not load the help page");
        state.SetIterationTime(*ms / 1000);
    }
}

std::string programBeside(const char* self, const char* name) {
    const std::string path = self;
    const auto slash = path.rfind('/');
    return (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/" + name;
}

} // namespace

int main(int argc, char** argv) {
    // A child of the first-load benchmarks: measures once, prints the milliseconds.
    if (argc == 3 && std::strncmp(argv[1], "--first=", 8) == 0 &&
        std::strncmp(argv[2], "--config=", 9) == 0) {
        const auto text = foundation::FileManager::readTextFile(argv[2] + 9);
        const auto doc =
            text ? foundation::json::parse(*text) : core::Result<foundation::Value>(core::makeError(""));
        const auto config = doc ? foundation::Config::fromValue(*doc, "bench")
                                : core::Result<foundation::Config>(core::makeError(""));
        if (!config) return 1;
        const FirstLoad load = firstLoad(argv[1] + 8, *config);
        if (load.ms < 0) return 1;
        std::printf("%.3f %.3f %.3f %.1f %.1f\n", load.ms, load.frameMs, load.holdMs, load.residentBefore,
                    load.residentShown);
        return 0;
    }
    // The floor's program may end while it is written to: its failure is told, not a signal.
    std::signal(SIGPIPE, SIG_IGN);
    FirstLoads::setProgram(argv[0]);
    floorProgram() = programBeside(argv[0], "web_page_floor");
    Bench::prepare();
    bench::Suite suite;
    const auto ms = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
    };
    const auto manual = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->UseManualTime();
    };
    suite.add("BM_FirstAppPageOpens", BM_FirstAppPageOpens, manual);
    suite.add("BM_FirstWebViewLoads", BM_FirstWebViewLoads, manual);
    suite.add("BM_FirstEngineLoads", BM_FirstEngineLoads, manual);
    suite.add("BM_AppPageOpens", BM_AppPageOpens, ms);
    suite.add("BM_WebViewLoads", BM_WebViewLoads, ms);
    suite.add("BM_EngineLoads", BM_EngineLoads, manual);
    suite.compare("first help page in the app's page / the engine's own first load", "BM_FirstAppPageOpens",
                  "BM_FirstEngineLoads", 1.3, bench::Suite::Measure::Wall);
    suite.compare("first help page in the web view / the engine's own first load", "BM_FirstWebViewLoads",
                  "BM_FirstEngineLoads");
    suite.compare("help page in the app's page / the engine's own load (engine running)", "BM_AppPageOpens",
                  "BM_EngineLoads", 1.3, bench::Suite::Measure::Wall);
    suite.compare("help page in the web view / the engine's own load (engine running)", "BM_WebViewLoads",
                  "BM_EngineLoads");
    const int status = suite.run(argc, argv);
    Bench::end();
    return status;
}
