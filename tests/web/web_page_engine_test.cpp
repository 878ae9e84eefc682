// The in-app web page on the real browser engine (on a virtual display of its own), against
// the stand-in's web site.
#include "apps/aboutWebPageViewController.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/Image.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ImagePickerController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/test/Driver.h"
#include "platform/webkit/WebKitRuntime.h"
#include "tests/support/e2e_fixture.h"
#include "tests/support/prerequisite.h"
#include "tests/support/recording_screens.h"
#include "tests/support/xvfb.h"

namespace {

using namespace school;
using foundation::Value;

// One bound for every wait in these tests, whether for a page title, a script's answer, an alert
// or a recorded screen call: 60 seconds.
const core::Duration kPageWait = core::seconds(60);

// Screens::None is passed to E2ETest, and each test gets its own browser runtime, whose engine
// factory is installed for ui::WebView for the length of the test.
class WebPageEngineTest : public school::test::E2ETest {
protected:
    WebPageEngineTest() : E2ETest(Screens::None) {}

    void SetUp() override {
        // The display comes first, so DISPLAY is set before the runtime starts; the runtime starts
        // only after E2ETest::SetUp, whose loop and config.caFiles it uses.
        SC_REQUIRE_PREREQUISITE(test_support::VirtualDisplay::ensure(), "Xvfb is not installed");
        ASSERT_NO_FATAL_FAILURE(E2ETest::SetUp());
        auto started = webkit::WebKitRuntime::start(loop, {config.caFiles});
        ASSERT_TRUE(started) << started.error().message;
        runtime = std::move(started).value();
        // Only web views made after this call use the real engine.
        ui::WebView::setEngineFactory(runtime->factory());
    }
    void TearDown() override {
        // Teardown runs in reverse order: the window's root, the window and the page are released
        // before the engine factory is cleared and the runtime is destroyed, so no web view
        // outlives the runtime that made it.
        if (window) window->setRootViewController(nullptr);
        window.reset();
        page.reset();
        ui::WebView::setEngineFactory({});
        runtime.reset();
        E2ETest::TearDown();
    }

    // Each call builds a new window whose root is a mainNavViewController over an empty
    // ViewController, then pushes the page without animation. A page counts as loaded once its
    // title equals `title`, and on timeout the failure shows the actual title. Because this is an
    // ASSERT inside a void helper, callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void open(const std::string& url, const std::string& title = "作业本") {
        page = aboutWebPageViewController::initWithUrl(url);
        window = std::make_shared<ui::Window>();
        auto nav = std::make_shared<mainNavViewController>(std::make_shared<ui::ViewController>());
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->pushViewController(page, false);
        ASSERT_TRUE(loop.runUntil([&] { return page->title() == title; }, kPageWait)) << page->title();
    }
    // What a script gives in the page now.
    std::string evaluate(const std::string& script) {
        // Empty until the engine calls back, so the loop runs until an answer arrives or kPageWait
        // passes. A timeout gives "(no answer)" and a failed evaluation gives "(error) " followed
        // by its message.
        std::optional<core::Result<std::string>> result;
        page->webView()->evaluateJavaScript(script,
                                            [&](core::Result<std::string> r) { result = std::move(r); });
        if (!loop.runUntil([&] { return result.has_value(); }, kPageWait)) return "(no answer)";
        return *result ? **result : "(error) " + result->error().message;
    }
    // The text of an element once it no longer is `before`.
    std::string shownOnceChanged(const std::string& id, const std::string& before) {
        // The element is read again on each turn of the loop until its text differs from `before`.
        // On timeout the last text read comes back, which may still be `before` or "(no answer)",
        // so a failing EXPECT_EQ shows what the page held.
        std::string now = before;
        loop.runUntil(
            [&] {
                now = evaluate("document.getElementById('" + id + "').textContent");
                return now != before;
            },
            kPageWait);
        return now;
    }
    bool pageShows(const std::string& id, const std::string& text) {
        return loop.runUntil(
            [&] {
                // Each poll sends its own evaluation and waits for it inside the outer wait. A
                // failed evaluation counts as empty text, so a missing element just keeps the poll
                // going.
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
    // Set before the page opens; the page's network answer reports this value as data "2".
    Util::getCurrentUserInfo()->connection().networkStatus = 2;
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/apps/homework/index.html?ssid="));
    EXPECT_TRUE(pageShows("version", "客户端版本：{\"status\":\"success\",\"data\":\"v1.1\"}"));
    EXPECT_TRUE(pageShows("network", "网络类型：{\"status\":\"success\",\"data\":\"2\"}"));
}

// The stand-in's handler page: version, network, a photo from the album, its upload and a
// download, each answer shown by the page.
TEST_F(WebPageEngineTest, TheHandlerPageGetsAPhotoUploadsItAndDownloadsAFile) {
    auto& album = media::PhotoLibrary::shared();
    // One 800 x 400 red JPEG, saved at quality 0.9 into the album folder, so the picker has an
    // asset at index 0 for chooseImage.
    ASSERT_TRUE(foundation::FileManager::createDirectories(album.folder()));
    ASSERT_TRUE(
        album.save(*graphics::Image::create(800, 400, 1.0, graphics::Color::red())->jpegData(0.9), "jpg"));
    Util::getCurrentUserInfo()->connection().networkStatus = 2;
    Util::getCurrentUserInfo()->setSsid("a-session-of-the-handler-page");
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/apps/handlers/index.html", "客户端能力"));
    // The page makes its buttons once the bridge is ready, which can be after its title shows:
    // a tap waits for the button as a user would.
    auto tapInPage = [&](const std::string& handler) {
        // The script answers 'missing' until the button exists, so polling until it answers
        // 'tapped' clicks it exactly once.
        const std::string tap = "(function () { var b = document.getElementById('call-" + handler +
                                "'); if (!b) return 'missing'; b.click(); return 'tapped'; })()";
        ASSERT_TRUE(loop.runUntil([&] { return evaluate(tap) == "tapped"; }, kPageWait)) << handler;
    };
    ASSERT_NO_FATAL_FAILURE(tapInPage("getVersion"));
    // `before` is the label the element shows before any answer; the check waits for the answer to
    // be appended after it.
    EXPECT_EQ(shownOnceChanged("getVersion", "版本："), "版本：{\"status\":\"success\",\"data\":\"v1.1\"}");
    ASSERT_NO_FATAL_FAILURE(tapInPage("getNetworkType"));
    EXPECT_EQ(shownOnceChanged("getNetworkType", "网络："), "网络：{\"status\":\"success\",\"data\":\"2\"}");

    ASSERT_NO_FATAL_FAILURE(tapInPage("chooseImage"));
    ui::test::Driver driver(window);
    // chooseImage asks through a native alert; after the album choice, the picker is found as the
    // view controller presented by the page's navigation controller.
    ASSERT_TRUE(loop.runUntil([&] { return driver.hasAlert(); }, kPageWait));
    ASSERT_TRUE(driver.pressAlertButton("从相册选择"));
    driver.settle();
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(
        page->navigationController()->presentedViewController());
    ASSERT_TRUE(picker);
    picker->pickAssetAtIndex(0);
    driver.settle();
    const std::string photo = shownOnceChanged("chooseImage", "照片：");
    EXPECT_NE(photo.find("\"data\":\"dr://Documents/"), std::string::npos) << photo;

    ASSERT_NO_FATAL_FAILURE(tapInPage("post"));
    const std::string posted = shownOnceChanged("post", "上传：");
    // The uploaded form must carry the note field and the photo part, with the filename and type
    // the page reports, and the request must carry the session's authorization.
    EXPECT_NE(posted.find("\"fields\":{\"note\":\"今天的作业\"}"), std::string::npos) << posted;
    EXPECT_NE(posted.find("\"name\":\"photo\",\"filename\":\"upload.jpg\",\"type\":\"image/png\""),
              std::string::npos)
        << posted;
    EXPECT_NE(posted.find("\"authorization\":true"), std::string::npos)
        << "the service's web site gets the session's credentials";

    ASSERT_NO_FATAL_FAILURE(tapInPage("downloadFile"));
    // The download is saved in the documents directory, and both the path the page shows and the
    // file's text are checked.
    const std::string target = foundation::Paths::documentsDirectory() + "/handlers-notice.txt";
    EXPECT_EQ(shownOnceChanged("downloadFile", "下载："),
              "下载：{\"status\":\"success\",\"data\":\"" + target + "\"}");
    EXPECT_EQ(foundation::FileManager::readTextFile(target).valueOr(""), "明天上午九点开家长会。\n");
}

TEST_F(WebPageEngineTest, ANativeCallReachesThePageHandlerAndItsAnswerComesBack) {
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/apps/homework/index.html?ssid="));
    ASSERT_TRUE(pageShows("version", "客户端版本：{\"status\":\"success\",\"data\":\"v1.1\"}"))
        << "the page has registered its handlers";
    // Quotes, a backslash, CR, LF, U+2028 and U+2029 all break a script string that is built
    // naively, so the text must survive the trip into the page and back unchanged.
    const std::string text = "明天带尺子 'single' \"double\" back\\slash\nline\r\u2028sep\u2029end";
    std::optional<Value> answer;
    page->javascriptBridge()->callHandler("showReminder", Value::object({{"text", text}}),
                                          [&](const Value& v) { answer = v; });
    ASSERT_TRUE(loop.runUntil([&] { return answer.has_value(); }, kPageWait));
    EXPECT_EQ((*answer)["shown"].stringValue(), text) << "unchanged both ways";
    EXPECT_EQ(evaluate("document.getElementById('reminder').textContent"), text);
}

// Before log-in (no session) the log-in problem page's three links open the reset of their
// user type, as the help page's do after it.
TEST_F(WebPageEngineTest, TheLogInProblemPageOpensTheResetBeforeLogIn) {
    // The test requires an empty ssid, meaning no one is logged in. Parent, teacher and student
    // links must open passwordReset with 1, 2 and 4 respectively.
    ASSERT_TRUE(user->ssid().empty());
    auto& screens = recordScreens();
    ASSERT_NO_FATAL_FAILURE(open(config.webServer + "/loginProblem/problem.html", "登录遇到问题"));
    const std::pair<const char*, const char*> links[] = {{"reset-parent", "passwordReset(1)"},
                                                         {"reset-teacher", "passwordReset(2)"},
                                                         {"reset-student", "passwordReset(4)"}};
    for (const auto& [id, opened] : links) {
        SCOPED_TRACE(id);
        const std::string click = std::string("(function () { var a = document.getElementById('") + id +
                                  "'); if (!a) return 'missing'; a.click(); return 'tapped'; })()";
        // The call count is taken before the click so that the wait only sees the call this click
        // adds.
        const std::size_t before = screens.calls().size();
        ASSERT_EQ(evaluate(click), "tapped");
        ASSERT_TRUE(loop.runUntil([&] { return screens.calls().size() > before; }, kPageWait));
        EXPECT_EQ(screens.calls().back(), opened);
    }
}

TEST_F(WebPageEngineTest, APageOfAnotherOriginGetsNoBridge) {
    // The same page from an origin that is not the service's.
    const std::string port = config.webServer.substr(config.webServer.rfind(':') + 1);
    ASSERT_NO_FATAL_FAILURE(open("http://localhost:" + port + "/apps/homework/index.html"));
    // Evaluations run in order: an injection at the finished load would have run before this.
    EXPECT_EQ(evaluate("typeof window.PageScriptBridge"), "undefined");
    // With no bridge, the version element keeps the waiting text it started with.
    EXPECT_EQ(evaluate("document.getElementById('version').textContent"), "客户端版本：等待回答");
}

} // namespace
