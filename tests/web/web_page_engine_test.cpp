// The in-app web page on the real browser engine (on a virtual display of its own), against
// the stand-in's web site.
#include "apps/aboutWebPageViewController.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/webkit/WebKitRuntime.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/prerequisite.h"
#include "tests/support/xvfb.h"

namespace {

using namespace school;
using foundation::Value;

const core::Duration kPageWait = core::seconds(60);

class WebPageEngineTest : public school::test::E2ETest {
protected:
    WebPageEngineTest() : E2ETest(Screens::None) {}

    void SetUp() override {
        SC_REQUIRE_PREREQUISITE(test_support::VirtualDisplay::ensure(), "Xvfb is not installed");
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        auto started = webkit::WebKitRuntime::start(loop, {config.caFiles});
        ASSERT_TRUE(started) << started.error().message;
        runtime = std::move(started).value();
        ui::WebView::setEngineFactory(runtime->factory());
    }
    void TearDown() override {
        if (window) window->setRootViewController(nullptr);
        window.reset();
        page.reset();
        ui::WebView::setEngineFactory({});
        runtime.reset();
        E2ETest::TearDown();
    }

    void open(const std::string& url) {
        page = aboutWebPageViewController::initWithUrl(url);
        window = std::make_shared<ui::Window>();
        auto nav = std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(page, false);
        ASSERT_TRUE(loop.runUntil([&] { return page->title() == "作业本"; }, kPageWait)) << page->title();
    }
    // What a script gives in the page now.
    std::string evaluate(const std::string& script) {
        std::optional<core::Result<std::string>> result;
        page->webView()->evaluateJavaScript(script,
                                            [&](core::Result<std::string> r) { result = std::move(r); });
        if (!loop.runUntil([&] { return result.has_value(); }, kPageWait)) return "(no answer)";
        return *result ? **result : "(error) " + result->error().message;
    }
    bool pageShows(const std::string& id, const std::string& text) {
        return loop.runUntil(
            [&] {
                std::optional<std::string> now;
                page->webView()->evaluateJavaScript("document.getElementById('" + id + "').textContent",
                                                    [&](core::Result<std::string> r) { now = r ? *r : ""; });
                loop.runUntil([&] { return now.has_value(); }, kPageWait);
                return now == text;
            },
            kPageWait);
    }

    std::unique_ptr<webkit::WebKitRuntime> runtime;
    std::shared_ptr<aboutWebPageViewController> page;
    std::shared_ptr<ui::Window> window;
};

TEST_F(WebPageEngineTest, TheWebApplicationAsksTheClientAndShowsTheAnswer) {
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/apps/homework/index.html?ssid="));
    EXPECT_TRUE(pageShows("version", "客户端版本：{\"status\":\"0\"}"));
    EXPECT_TRUE(pageShows("network", "网络类型：{\"status\":\"0\"}"));
}

TEST_F(WebPageEngineTest, ANativeCallReachesThePageHandlerAndItsAnswerComesBack) {
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/apps/homework/index.html?ssid="));
    ASSERT_TRUE(pageShows("version", "客户端版本：{\"status\":\"0\"}"))
        << "the page has registered its handlers";
    const std::string text = "明天带尺子 'single' \"double\" back\\slash\nline\r\u2028sep\u2029end";
    std::optional<Value> answer;
    page->javascriptBridge()->callHandler("showReminder", Value::object({{"text", text}}),
                                          [&](const Value& v) { answer = v; });
    ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, kPageWait));
    EXPECT_EQ((*answer)["shown"].stringValue(), text) << "unchanged both ways";
    EXPECT_EQ(evaluate("document.getElementById('reminder').textContent"), text);
}

TEST_F(WebPageEngineTest, APageOfAnotherOriginGetsNoBridge) {
    // The same page from an origin that is not the service's.
    const std::string port = config.webServer.substr(config.webServer.rfind(':') + 1);
    ASSERT_NO_FATAL_FAILURE(open("http://localhost:" + port + "/apps/homework/index.html"));
    // Evaluations run in order: an injection at the finished load would have run before this.
    EXPECT_EQ(evaluate("typeof window.PageScriptBridge"), "undefined");
    EXPECT_EQ(evaluate("document.getElementById('version').textContent"), "客户端版本：等待回答");
}

} // namespace
