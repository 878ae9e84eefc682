#include "apps/WebPageProgressView.h"
#include "apps/aboutWebPageViewController.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/app/apps/web_page_fixture.h"

namespace web_test {
namespace {

class WebPageTest : public WebTest {
protected:
    WebPageTest() {
        ui::WebView::setEngineFactory([this] { return std::make_unique<ui::FakeWebEngine>(nextEngine()); });
        user = Util::getCurrentUserInfo();
        user->setSsid("ssid-now-0123456789");
        answer("document.title", "班级圈");
        answer("document.readyState", "complete");
        http->setResponder([this](const net::FakeHttpTransport::Request&) {
            return preflightAnswers ? net::FakeHttpTransport::jsonText("{}")
                                    : net::FakeHttpTransport::transportFailure("certificate verify failed");
        });
    }
    ~WebPageTest() override {
        close();
        ui::WebView::setEngineFactory({});
    }
    // The first page's engine is the fixture's; others get their own.
    std::shared_ptr<ui::FakeWebEngine::State> nextEngine() {
        if (engines.empty()) {
            engines.push_back(engine);
            return engine;
        }
        auto state = std::make_shared<ui::FakeWebEngine::State>();
        state->responder = engine->responder;
        engines.push_back(state);
        return state;
    }
    void show(const std::shared_ptr<aboutWebPageViewController>& page) {
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        nav = std::make_shared<mainNavViewController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        nav->pushViewController(page, false);
        driver->settle();
        loop.runUntilIdle();
        loop.advance(core::seconds(1));
    }
    void close() {
        if (!window) return;
        driver.reset();
        window->setRootViewController(nullptr);
        window.reset();
        nav.reset();
        engines.clear();
    }

    std::shared_ptr<UserData> user;
    bool preflightAnswers = true;
    std::vector<std::shared_ptr<ui::FakeWebEngine::State>> engines;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<mainNavViewController> nav;
    std::unique_ptr<ui::test::Driver> driver;
};

TEST_F(WebPageTest, AnAddressLoadsWithProgressTitleAndTheHandlersOnItsBridge) {
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    EXPECT_EQ(engine->loads, std::vector<std::string>{kAppPage});
    EXPECT_EQ(page->title(), "班级圈");
    EXPECT_FLOAT_EQ(page->progressView()->progress(), 1.0f);
    ASSERT_TRUE(page->javascriptBridge());

    // Every handler name answers, for now with {"status": "0"}.
    Value queue = Value::array({});
    int n = 0;
    for (const auto& name : aboutWebPageViewController::handlerNames())
        queue.append(Value::object({{"handlerName", name}, {"callbackId", "cb" + std::to_string(n++)}}));
    ASSERT_EQ(queue.size(), 15u);
    takeScripts();
    pageQueues(queue);
    engines[0]->client->engineShouldStartLoad({kSignal, kAppPage, ui::WebNavigationType::Other});
    loop.runUntilIdle();
    const auto answers = delivered(takeScripts());
    ASSERT_EQ(answers.size(), 15u);
    EXPECT_EQ(answers[14],
              Value::object({{"responseId", "cb14"}, {"responseData", Value::object({{"status", "0"}})}}));
}

TEST_F(WebPageTest, AnHtmlTextShowsWithoutBaseAndWithoutBridge) {
    auto page = aboutWebPageViewController::initWithUrl(std::nullopt);
    page->setHTMLStr("<p>放假通知</p>");
    show(page);
    EXPECT_EQ(engine->html, std::vector<std::string>{"<p>放假通知</p>"});
    EXPECT_EQ(engine->current, "about:blank");
    EXPECT_FALSE(page->javascriptBridge());
}

TEST_F(WebPageTest, AnHttpsAddressLoadsOnlyOnceItsCertificateWasAccepted) {
    const std::string app = std::string(kOpenPlatform) + "/open/app.html?ssid=old";
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        engine->loads.clear();
        http->clearRequests();
        preflightAnswers = accepted;
        auto page = aboutWebPageViewController::initWithUrl(app);
        show(page);
        ASSERT_EQ(http->requests().size(), 1u);
        EXPECT_EQ(http->requests()[0].url, app);
        EXPECT_EQ(page->authenticated(), accepted);
        EXPECT_EQ(engine->loads, accepted ? std::vector<std::string>{app} : std::vector<std::string>{});
        EXPECT_EQ(page->title(), accepted ? "班级圈" : "加载失败");
        EXPECT_EQ(page->faileView() != nullptr, !accepted);
        close();
    }
}

TEST_F(WebPageTest, BackWalksTheHistoryThenCloses) {
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    ui::FakeWebEngine(engine).navigate(std::string(kSite) + "/apps/classboard/detail.html");
    loop.runUntilIdle();
    auto back = [&] {
        ASSERT_TRUE(
            driver->tap(driver->find("#" + std::to_string(aboutWebPageViewController::kBackButtonTag))));
        driver->settle();
        loop.runUntilIdle();
        loop.advance(core::seconds(1));
    };
    back();
    EXPECT_EQ(engine->current, kAppPage);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    auto again = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    nav->pushViewController(again, false);
    driver->settle();
    ASSERT_TRUE(driver->tap("'关闭'"));
    driver->settle();
    loop.advance(core::seconds(1));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(WebPageTest, AFailureShowsOnePictureByScreenSizeOnItsOwnPageAndATapReloads) {
    struct Case {
        double width, height;
        std::string picture;
    };
    const Case cases[] = {{320, 480, "web_notreach_4.png"},    {320, 568, "web_notreach_5.png"},
                          {375, 667, "web_notreach_6.png"},    {414, 736, "web_notreach_6+.png"},
                          {768, 1024, "web_notreach_pad.png"}, {360, 640, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(aboutWebPageViewController::failurePictureName(c.width, c.height), c.picture) << c.width;

    engine->failing.insert(kAppPage);
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    auto other = aboutWebPageViewController::initWithUrl(std::string(kSite) + "/phone/help/help.html");
    other->view();
    other->viewDidLoad();
    loop.runUntilIdle();

    ASSERT_TRUE(page->faileView());
    EXPECT_EQ(page->faileView()->image()->name(), "web_notreach_5.png");
    EXPECT_EQ(page->title(), "加载失败");
    EXPECT_FALSE(other->faileView()) << "a failure shows on the page that had it only";

    // A second failure replaces the picture instead of stacking another.
    foundation::NotificationCenter::defaultCenter().post("canReload", {}, {}, page->webView().get());
    int pictures = 0;
    for (const auto& v : page->view()->subviews())
        if (v->tag() == aboutWebPageViewController::kFailurePictureTag) ++pictures;
    EXPECT_EQ(pictures, 1);

    engine->failing.clear();
    ASSERT_TRUE(driver->tap(page->faileView()));
    loop.runUntilIdle();
    EXPECT_FALSE(page->faileView());
    EXPECT_EQ(engine->loads, (std::vector<std::string>{kAppPage, kAppPage}));
    EXPECT_EQ(page->title(), "班级圈");
}

TEST_F(WebPageTest, AReloadGivesAnAppItsCurrentSessionId) {
    const std::string base = std::string(kSite) + "/apps/classboard/index.html?ssid";
    const std::string entry = base + "=ssid-old-0123456789";
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed app" : "not listed");
        user->appOpenUrlArr = listed ? Value::array({Value(base)}) : Value::array({});
        engine->loads.clear();
        engine->failing = {entry};
        auto page = aboutWebPageViewController::initWithUrl(entry);
        show(page);
        ASSERT_TRUE(page->faileView());
        page->reLoadView();
        loop.runUntilIdle();
        EXPECT_EQ(engine->loads.back(), listed ? base + "=ssid-now-0123456789" : entry);
        EXPECT_EQ(engine->loads.size(), 2u) << "exactly one load";
        close();
    }
}

} // namespace
} // namespace web_test

namespace web_test {
namespace {

// The failure picture as a person sees it (the test checks it shows; with SC_SCREENS_DIR set
// it is also written there with the installed CJK font, for docs/screens).
TEST_F(WebPageTest, FailureScreenDraws) {
    engine->failing.insert(kAppPage);
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    ASSERT_TRUE(page->faileView());
    auto painter = ui::Renderer::snapshot(*window, 1.0);
    const auto c = painter->pixelAt({160, 200});
    EXPECT_GT(c.r + c.g + c.b, 2.5) << "white around the picture";

    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    graphics::FontMetrics::setCurrent(font);
    window->layoutIfNeeded();
    EXPECT_TRUE(ui::Renderer::writePng(*window, std::string(dir) + "/web-failure-320x568.png", 2.0));
}

} // namespace
} // namespace web_test
