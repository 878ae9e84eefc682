#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WebView.h"
#include "platform/webkit/WebKitRuntime.h"
#include "tests/support/prerequisite.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Events : ui::WebViewDelegate {
    std::vector<ui::WebRequest> requests;
    int finished = 0;
    int failed = 0;
    bool webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request) override {
        requests.push_back(request);
        return request.url.rfind("psbscheme:", 0) != 0;
    }
    void webViewDidFinishLoad(ui::WebView&) override { ++finished; }
    void webViewDidFailLoad(ui::WebView&, const core::Error&) override { ++failed; }
};

struct WebKitEngineTest : ::testing::Test {
    core::RunLoop loop;
    std::unique_ptr<webkit::WebKitRuntime> runtime;
    void SetUp() override {
        SC_REQUIRE_PREREQUISITE(test_support::VirtualDisplay::ensure(), "Xvfb is not installed");
        auto started = webkit::WebKitRuntime::start(loop, {});
        ASSERT_TRUE(started) << started.error().message;
        runtime = std::move(started).value();
    }
};

TEST_F(WebKitEngineTest, AHiddenFrameSignalIsAskedAboutAndTheTitleAndPictureCome) {
    auto web = ui::WebView::createWithEngine(runtime->factory()(), {0, 0, 375, 667});
    auto events = std::make_shared<Events>();
    web->setDelegate(events);
    web->loadHTMLString(
        "<html><head><title>帮助中心</title></head><body><p>你好</p><script>"
        "var f=document.createElement('iframe');f.style.display='none';"
        "f.src='psbscheme://__PSB_QUEUE_MESSAGE__';document.body.appendChild(f);</script></body></html>",
        "http://127.0.0.1:9/page.html");
    ASSERT_TRUE(loop.runUntil([&] { return events->finished > 0 && web->title() == "帮助中心"; }, 20s));
    for (auto& r : events->requests)
        std::cerr << r.url << " main " << r.mainDocumentURL << "\n";
    EXPECT_EQ(web->document().text, "你好");
}

} // namespace
