/*
 * Tests for the web page controller, each built on the WebPageTest fixture, whose show() pushes a
 * page and runs it and whose close() takes it away again. They cover the load of an address with
 * its progress and bridge, the engine's start deferred until the screen has shown, HTML text
 * confined to the package folder, a certificate check before an https load, back navigation, the
 * failure picture, and a reload carrying the current session id. A final test renders the failure
 * screen and, when asked, writes it to a PNG file.
 */
#include "apps/WebPageProgressView.h"
#include "apps/aboutWebPageViewController.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Frames.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Renderer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebEngineLauncher.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "tests/app/apps/web_page_fixture.h"

namespace web_test {
namespace {

TEST_F(WebPageTest, AnAddressLoadsWithProgressTitleAndTheHandlersOnItsBridge) {
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    // The fake engine logs every address it was asked to load, so exactly one entry means one
    // load.
    EXPECT_EQ(engine->loads, std::vector<std::string>{kAppPage});
    EXPECT_EQ(page->title(), "班级圈");
    EXPECT_FLOAT_EQ(page->progressView()->progress(), 1.0f);
    // A page opened from an address gets a bridge; a page showing HTML text gets none.
    ASSERT_TRUE(page->javascriptBridge());
}

// The first page asks for the browser engine, whose start is long (its module loaded, its
// toolkit started): the page's screen slides in at once with its bar, its buttons and its
// progress, and the page loads once the engine runs.
TEST_F(WebPageTest, TheFirstPageShowsItsScreenAndProgressWhileTheEngineStarts) {
    // This flips only when the launcher runs the engine's start, which tells a deferred start from
    // an early one.
    bool started = false;
    // The launcher gets two callables: the first returns an empty string, and the second records
    // the start and hands back a factory that builds fake engines from the fixture's nextEngine().
    ui::WebEngineLauncher launcher({[] { return std::string(); },
                                    [&](const std::string&) -> ui::WebEngineFactory {
                                        started = true;
                                        return [this] {
                                            return std::make_unique<ui::FakeWebEngine>(nextEngine());
                                        };
                                    }});
    // From here on each web view gets its engine through the launcher, so the first page has to
    // wait for the start.
    ui::WebView::setEngineFactory(launcher.factory());
    // The window is on the display: the engine's start waits until the page's screen shows.
    ui::Frames::shown();
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page, true);

    // After one shown frame the engine is still starting: the start has not run and nothing has
    // loaded, but the screen with its bar and buttons is already in place.
    ASSERT_TRUE(page->webView()->isEngineStarting());
    EXPECT_FALSE(started);
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_EQ(nav->topViewController(), page);
    EXPECT_TRUE(driver->exists("Button'关闭'"));
    EXPECT_TRUE(driver->exists("#7103")) << "the back button";
    ASSERT_TRUE(driver->isVisible(*page->progressView()));
    EXPECT_FLOAT_EQ(page->progressView()->progress(), TQHWebViewProgress::kInitialProgressValue);
    // The window is 320 points wide (the failure test below picks the 320x568 picture), so a tenth
    // of the bar is 32 points.
    EXPECT_NEAR(page->progressView()->subviews().at(0)->frame().width(), 32, 0.01) << "a tenth of the bar";

    // A second shown frame lets the deferred start go ahead.
    ui::Frames::shown();
    // The wait is capped at 60 seconds, so a start that never runs fails the test instead of
    // hanging it.
    ASSERT_TRUE(loop.runUntil([&] { return started; }, core::seconds(60)));
    loop.runUntilIdle();
    loop.advance(core::seconds(1));
    EXPECT_FALSE(page->webView()->isEngineStarting());
    EXPECT_EQ(engine->loads, std::vector<std::string>{kAppPage});
    EXPECT_EQ(page->title(), "班级圈");
    EXPECT_FLOAT_EQ(page->progressView()->progress(), 1.0f);
}

TEST_F(WebPageTest, AnHtmlTextShowsInThePackagesFolderWithoutBridgeAndOpensNoOtherFile) {
    // With no address, the page takes its content from setHTMLStr, which must be called before it
    // shows.
    auto page = aboutWebPageViewController::initWithUrl(std::nullopt);
    page->setHTMLStr("<p>放假通知</p><img src=\"ic_banner_bg.png\">");
    show(page);
    EXPECT_EQ(engine->html, std::vector<std::string>{"<p>放假通知</p><img src=\"ic_banner_bg.png\">"});
    // The base is the file URL of the resource directory plus a slash, so the relative image name
    // resolves inside the package.
    const std::string package = ui::WebView::fileURL(graphics::Image::resourceDirectory()) + "/";
    EXPECT_EQ(engine->current, package) << "its pictures come from the package";
    EXPECT_FALSE(page->javascriptBridge());

    // A link of the text may lead into the package, to no other file of the device.
    auto& client = *engine->client;
    EXPECT_TRUE(client.engineShouldStartLoad({package + "images/a.png", package}));
    // Each of these leaves the package: an absolute file, a path that starts with the package
    // prefix but climbs out with "..", and the same climb with the dots percent-encoded; a plain
    // prefix check would let the last two through.
    for (const std::string& url :
         {std::string("file:///etc/passwd"), package + "../config/client.json", package + "%2e%2e/x"}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(client.engineShouldStartLoad({url, url}));
    }
    // Only file links are confined; an http address still loads.
    EXPECT_TRUE(
        client.engineShouldStartLoad({"http://127.0.0.1:8080/a.html", "http://127.0.0.1:8080/a.html"}));
}

TEST_F(WebPageTest, AnHttpsAddressLoadsOnlyOnceItsCertificateWasAccepted) {
    const std::string app = std::string(kOpenPlatform) + "/open/app.html?ssid=old";
    // Both passes run on one fixture, so the logged loads and requests are cleared at the start of
    // each.
    for (const bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        engine->loads.clear();
        http->clearRequests();
        preflightAnswers = accepted;
        auto page = aboutWebPageViewController::initWithUrl(app);
        show(page);
        // The one request goes to the page's own address, before the engine is asked to load
        // anything.
        ASSERT_EQ(http->requests().size(), 1u);
        EXPECT_EQ(http->requests()[0].url, app);
        EXPECT_EQ(page->authenticated(), accepted);
        EXPECT_EQ(engine->loads, accepted ? std::vector<std::string>{app} : std::vector<std::string>{});
        EXPECT_EQ(page->title(), accepted ? "班级圈" : "加载失败");
        EXPECT_EQ(page->faileView() != nullptr, !accepted);
        // The page is closed so that the next pass starts from a fresh screen.
        close();
    }
}

TEST_F(WebPageTest, BackWalksTheHistoryThenCloses) {
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    // The navigation gives the engine a history, so the first back has somewhere to go.
    ui::FakeWebEngine(engine).navigate(std::string(kSite) + "/apps/classboard/detail.html");
    loop.runUntilIdle();
    auto back = [&] {
        ASSERT_TRUE(
            driver->tap(driver->find("#" + std::to_string(aboutWebPageViewController::kBackButtonTag))));
        driver->settle();
        loop.runUntilIdle();
        loop.advance(core::seconds(1));
    };
    // The first back steps back in the web history: the engine returns to the app page while the
    // page stays pushed.
    back();
    EXPECT_EQ(engine->current, kAppPage);
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // With no history left, back pops the page.
    back();
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // The close button pops the page even when it was pushed without any history.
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
    // Four phone sizes and one tablet size each map to a picture; 360x640 matches none and gives
    // an empty name.
    const Case cases[] = {{320, 480, "web_notreach_4.png"},    {320, 568, "web_notreach_5.png"},
                          {375, 667, "web_notreach_6.png"},    {414, 736, "web_notreach_6+.png"},
                          {768, 1024, "web_notreach_pad.png"}, {360, 640, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(aboutWebPageViewController::failurePictureName(c.width, c.height), c.picture) << c.width;

    engine->failing.insert(kAppPage);
    auto page = aboutWebPageViewController::initWithUrl(std::string(kAppPage));
    show(page);
    // This page is never pushed; its view is loaded by hand so that it can receive the same
    // notifications.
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

    // Once the failure is cleared, the tap's reload succeeds, and the log shows two loads of the
    // same address.
    engine->failing.clear();
    ASSERT_TRUE(driver->tap(page->faileView()));
    loop.runUntilIdle();
    EXPECT_FALSE(page->faileView());
    EXPECT_EQ(engine->loads, (std::vector<std::string>{kAppPage, kAppPage}));
    EXPECT_EQ(page->title(), "班级圈");
}

TEST_F(WebPageTest, AReloadGivesAnAppItsCurrentSessionId) {
    // The base ends at "?ssid", and the entry adds an older session value after "=".
    const std::string base = std::string(kSite) + "/apps/classboard/index.html?ssid";
    const std::string entry = base + "=ssid-old-0123456789";
    for (const bool listed : {true, false}) {
        SCOPED_TRACE(listed ? "listed app" : "not listed");
        // Listing the base as an app prefix is what makes a reload rewrite the session value.
        user->web().appOpenUrlArr = listed ? Value::array({Value(base)}) : Value::array({});
        engine->loads.clear();
        // Only the entry fails, so a rewritten address would load.
        engine->failing = {entry};
        auto page = aboutWebPageViewController::initWithUrl(entry);
        show(page);
        ASSERT_TRUE(page->faileView());
        page->reLoadView();
        loop.runUntilIdle();
        // Listed, the reload loads the base with "=ssid-now-0123456789"; not listed, it loads the
        // entry unchanged.
        EXPECT_EQ(engine->loads.back(), listed ? base + "=ssid-now-0123456789" : entry);
        // One failed load plus one reload makes two, so the reload did not load twice.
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
    // Rendered at scale 1, the snapshot's pixel coordinates match points.
    auto painter = ui::Renderer::snapshot(*window, 1.0);
    // 160 is the middle of the 320-point-wide window.
    const auto c = painter->pixelAt({160, 200});
    // A sum of the red, green and blue channels above 2.5 means a nearly white pixel.
    EXPECT_GT(c.r + c.g + c.b, 2.5) << "white around the picture";

    // Without the variable the test stops after the check and writes no file.
    const char* dir = std::getenv("SC_SCREENS_DIR");
    if (!dir) return;
    auto font = graphics::FontMetrics::freetype();
    ASSERT_TRUE(font);
    // The FreeType metrics become current, and the layout pass below repeats the layout with them
    // before the window is written at scale 2.
    graphics::FontMetrics::setCurrent(font);
    window->layoutIfNeeded();
    EXPECT_TRUE(ui::Renderer::writePng(*window, std::string(dir) + "/web-failure-320x568.png", 2.0));
}

} // namespace
} // namespace web_test
