// The script bridge in the browser engine (on a virtual display of its own): one round trip
// of a page's call through the bridge (the page calls a native handler, the answer comes back
// into the page's callback, which tells the native side that it has arrived) beside the
// engine's own round trip of evaluating a script and getting its result, which every bridge
// message rides on. The run ends with the ratio of the two.
#include "Suite.h"
#include "apps/PageScriptBridge.h"
#include "cmake/build_paths.h"
#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"
#include "platform/webkit/WebKitRuntime.h"
#include "tests/support/xvfb.h"

#include <benchmark/benchmark.h>
#include <memory>

using namespace school;

namespace {

using foundation::Value;

const core::Duration kWait = core::seconds(60);

// One page with the bridge, kept for the whole run.
struct Page {
    core::RunLoop loop;
    std::unique_ptr<webkit::WebKitRuntime> runtime;
    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<PageScriptBridge> bridge;
    int arrived = 0;
    std::string error;

    Page() {
        if (!test_support::VirtualDisplay::ensure()) {
            error = "Xvfb is not installed (scripts/setup installs it)";
            return;
        }
        graphics::Image::setResourceDirectory(std::string(SC_SOURCE_DIR) + "/resources");
        auto started = webkit::WebKitRuntime::start(loop, {});
        if (!started) {
            error = started.error().message;
            return;
        }
        runtime = std::move(started).value();
        webView = ui::WebView::createWithEngine(runtime->factory()(), {0, 0, 320, 504});
        bridge = PageScriptBridge::bridgeForWebView(webView, [](const Value&, auto) {});
        bridge->registerHandler("echo", [](const Value& data, auto respond) { respond(data); });
        bridge->registerHandler("arrived", [this](const Value&, auto) { ++arrived; });
        webView->setDelegate(bridge);
        webView->loadHTMLString("<html><body><p>bench</p></body></html>", "http://127.0.0.1/bench.html");
        std::optional<std::string> ready;
        const bool loaded = loop.runUntil(
            [&] {
                if (ready == "object") return true;
                if (!webView->isLoading() && (!ready || *ready != "pending")) {
                    ready = "pending";
                    webView->evaluateJavaScript("typeof PageScriptBridge", [&](core::Result<std::string> r) {
                        ready = r ? *r : std::string();
                    });
                }
                return false;
            },
            kWait);
        if (!loaded) error = "the page did not get the bridge";
    }
};

Page& page() {
    static Page p;
    return p;
}

void BM_BridgeRoundTrip(benchmark::State& state) {
    Page& p = page();
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    for (auto _ : state) {
        const int before = p.arrived;
        p.webView->evaluateJavaScript("PageScriptBridge.callHandler('echo', {n: 1}, function (answer) {"
                                      " PageScriptBridge.callHandler('arrived', answer); });",
                                      [](core::Result<std::string>) {});
        if (!p.loop.runUntil([&] { return p.arrived > before; }, kWait))
            return state.SkipWithError("the answer did not come back");
    }
}

void BM_EvaluationRoundTrip(benchmark::State& state) {
    Page& p = page();
    if (!p.error.empty()) return state.SkipWithError(p.error.c_str());
    for (auto _ : state) {
        bool done = false;
        p.webView->evaluateJavaScript("1 + 1", [&](core::Result<std::string>) { done = true; });
        if (!p.loop.runUntil([&] { return done; }, kWait)) return state.SkipWithError("no result came");
    }
}

} // namespace

int main(int argc, char** argv) {
    bench::Suite suite;
    const auto us = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMicrosecond)->UseRealTime();
    };
    suite.add("BM_BridgeRoundTrip", BM_BridgeRoundTrip, us);
    suite.add("BM_EvaluationRoundTrip", BM_EvaluationRoundTrip, us);
    suite.compare("bridge round trip / evaluation round trip", "BM_BridgeRoundTrip",
                  "BM_EvaluationRoundTrip");
    return suite.run(argc, argv);
}
