// The help page's load in the browser engine (on a virtual display of its own, the stand-in's
// web site in a child process), three ways:
// - the app's web page (aboutWebPageViewController pushed on a stack in a window) until its
//   title shows in the bar and its text can be read;
// - the platform's web view alone, until its title and text have been read after the load;
// - the engine alone (its own view, no web view around it), until the load has finished.
// The engine comes from its module (libsc_web_engine.so) through the program's loader, as in the
// client: this program does not link it. Each way first in a process of its own, the module
// not yet loaded: the engine's own first load counts the module's load and the engine's start,
// and so does the app's page, which loads the module and starts the engine when it asks for
// it, as the client's first page does. Then again and again in this process with the engine
// running, each load in a web view of its own. The engine's own load is the floor: the web view
// and the page must add little to it.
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
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/webkit/WebKitLoader.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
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

// What an engine tells about its load, for the engine alone.
struct LoadEnd : ui::WebEngineClient {
    bool finished = false;
    bool failed = false;
    bool engineShouldStartLoad(const ui::WebRequest&) override { return true; }
    void engineDidStartLoad() override {}
    void engineDidFinishLoad() override { finished = true; }
    void engineDidFailLoad(const core::Error&) override { failed = true; }
};

// The three loads, each until the page is shown as its way tells (false: not in the wait).
// The app's page, pushed on a stack in a window: its engine comes from the web view's factory.
bool openAppPage(core::RunLoop& loop, const std::string& url) {
    auto window = std::make_shared<ui::Window>();
    auto nav = std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    auto page = aboutWebPageViewController::initWithUrl(url);
    nav->pushViewController(page, false);
    const bool opened = loop.runUntil(
        [&] {
            return page->title() == kTitle && page->webView() && !page->webView()->document().text.empty();
        },
        kWait);
    window->setRootViewController(nullptr);
    return opened;
}

// A web view of its own on the engine, until its title and text have been read.
bool loadInWebView(core::RunLoop& loop, std::unique_ptr<ui::WebEngine> engine, const std::string& url) {
    if (!engine) return false;
    auto web = ui::WebView::createWithEngine(std::move(engine), {0, 0, 320, 504});
    web->loadRequest(url);
    return loop.runUntil([&] { return web->title() == kTitle && !web->document().text.empty(); }, kWait);
}

// The engine alone, until its load has finished.
bool loadInEngine(core::RunLoop& loop, std::unique_ptr<ui::WebEngine> engine, const std::string& url) {
    if (!engine) return false;
    LoadEnd end;
    engine->setClient(&end);
    engine->setSize({320, 504});
    engine->loadURL(url);
    const bool loaded = loop.runUntil([&] { return end.finished || end.failed; }, kWait);
    engine->setClient(nullptr);
    return loaded && end.finished;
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

    bool appPageOpens() { return openAppPage(m_loop, m_url); }
    bool webViewLoads() { return loadInWebView(m_loop, m_engine->factory()(), m_url); }
    bool engineLoads() { return loadInEngine(m_loop, m_engine->factory()(), m_url); }

    ~Bench() {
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
        if (!m_engine->factory()()) {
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

// What a child measures: from its open to the page shown, the module loaded and the engine
// started on the way; and its resident memory before the open and with the page shown.
struct FirstLoad {
    double ms = -1;
    double residentBefore = 0;
    double residentShown = 0;
};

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
    const auto start = std::chrono::steady_clock::now();
    bool shown = false;
    if (kind == "app") {
        // The engine starts when the page asks for it, as the program's does.
        ui::WebView::setEngineFactory(engine.factory());
        shown = openAppPage(loop, url);
        ui::WebView::setEngineFactory({});
    } else if (kind == "webview") {
        shown = loadInWebView(loop, engine.factory()(), url);
    } else {
        shown = loadInEngine(loop, engine.factory()(), url);
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!shown) return out;
    out.ms = ms;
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
        if (!(text >> load.ms >> load.residentBefore >> load.residentShown) || load.ms <= 0)
            return std::nullopt;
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
        const auto load = FirstLoads::shared().measure(kind);
        if (!load) return state.SkipWithError("the help page did not open in a process of its own");
        state.SetIterationTime(load->ms / 1000);
        last = *load;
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

// --- Later loads, in this process with the engine running

void run(benchmark::State& state, bool (Bench::*open)()) {
    Bench& bench = Bench::shared();
    if (!bench.error().empty()) return state.SkipWithError(bench.error().c_str());
    for (auto _ : state)
        if (!(bench.*open)()) return state.SkipWithError("the help page did not open");
}

void BM_AppPageOpens(benchmark::State& state) {
    run(state, &Bench::appPageOpens);
}
void BM_WebViewLoads(benchmark::State& state) {
    run(state, &Bench::webViewLoads);
}
void BM_EngineLoads(benchmark::State& state) {
    run(state, &Bench::engineLoads);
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
        std::printf("%.3f %.1f %.1f\n", load.ms, load.residentBefore, load.residentShown);
        return 0;
    }
    FirstLoads::setProgram(argv[0]);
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
    suite.add("BM_EngineLoads", BM_EngineLoads, ms);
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
