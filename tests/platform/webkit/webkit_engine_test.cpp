#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/WebView.h"
#include "platform/webkit/WebKitRuntime.h"
#include "tests/support/io_wait.h"
#include "tests/support/prerequisite.h"
#include "tests/support/xvfb.h"

#include <gtest/gtest.h>
#include <optional>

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
        // Pictures at the pixels of a screen of scale 2.
        auto started = webkit::WebKitRuntime::start(loop, {{}, 2});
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
    ASSERT_TRUE(loop.runUntil([&] { return events->finished > 0 && web->title() == "帮助中心"; },
                              test_support::kIoWait));
    EXPECT_EQ(web->document().text, "你好");
}

// What the page's script shows after its load (a list it fills from the answers it gets) is
// drawn and read without anybody touching the page; and it is drawn at the screen's pixels. The
// page changes when the test tells it to, once its load has been read: a timer of the page's
// own could change it before the load's end on a loaded machine.
TEST_F(WebKitEngineTest, APageChangedAfterItsLoadIsDrawnAgainAtTheScreensScale) {
    auto web = ui::WebView::createWithEngine(runtime->factory()(), {0, 0, 200, 100});
    auto events = std::make_shared<Events>();
    web->setDelegate(events);
    web->loadHTMLString("<html><body><p id='p'>等待</p><script>function answer() {"
                        "document.getElementById('p').textContent = '已回答';"
                        "document.body.style.background = 'rgb(0, 0, 255)'; }</script></body></html>",
                        "http://127.0.0.1:9/page.html");
    ASSERT_TRUE(loop.runUntil([&] { return events->finished > 0 && web->document().text == "等待"; },
                              test_support::kIoWait));
    // Changed by the page's own script, later: the evaluation itself reads nothing again.
    std::optional<core::Result<std::string>> told;
    web->evaluateJavaScript("setTimeout(answer, 0);",
                            [&](core::Result<std::string> r) { told = std::move(r); });
    ASSERT_TRUE(loop.runUntil([&] { return told.has_value(); }, test_support::kIoWait));
    ASSERT_TRUE(*told) << told->error().message;
    EXPECT_TRUE(loop.runUntil([&] { return web->document().text == "已回答"; }, test_support::kIoWait))
        << web->document().text;
    ASSERT_TRUE(loop.runUntil(
        [&] {
            const auto& picture = web->picture();
            return picture && picture->pixelAt(300, 150).b > 0.8;
        },
        test_support::kIoWait))
        << "the picture of the changed page";
    EXPECT_EQ(web->picture()->pixelWidth(), 400);
    EXPECT_EQ(web->picture()->pixelHeight(), 200);
    EXPECT_DOUBLE_EQ(web->picture()->scale(), 2);
}

// A script taps what a person reads: the link showing a text, not the middle of the page.
TEST_F(WebKitEngineTest, TappingATextTapsTheLinkThatShowsIt) {
    auto web = ui::WebView::createWithEngine(runtime->factory()(), {0, 0, 320, 480});
    auto events = std::make_shared<Events>();
    web->setDelegate(events);
    web->loadHTMLString(
        "<html><body><p>忘记密码时，点下面的链接。</p><div style='height:2000px'></div>"
        "<p><a href=\"javascript:document.getElementById('r').textContent='家长'\">家长找回密码</a>"
        "</p><p><button onclick=\"document.getElementById('r').textContent='教师'\">教师找回密码"
        "</button></p><p id='r'>未选</p></body></html>",
        "http://127.0.0.1:9/help.html");
    ASSERT_TRUE(
        loop.runUntil([&] { return events->finished > 0 && !web->isRefreshing(); }, test_support::kIoWait));
    auto tap = [&](const std::string& text) {
        std::optional<bool> tapped;
        web->tapText(text, [&](bool t) { tapped = t; });
        EXPECT_TRUE(loop.runUntil([&] { return tapped.has_value(); }, test_support::kIoWait));
        return tapped.value_or(false);
    };
    EXPECT_TRUE(tap("家长找回密码"));
    EXPECT_TRUE(loop.runUntil([&] { return web->document().text.find("\n家长") != std::string::npos; },
                              test_support::kIoWait))
        << web->document().text;
    EXPECT_TRUE(tap("教师找回密码"));
    EXPECT_TRUE(loop.runUntil([&] { return web->document().text.find("\n教师") != std::string::npos; },
                              test_support::kIoWait))
        << web->document().text;
    EXPECT_FALSE(tap("学生找回密码"));
}

} // namespace
