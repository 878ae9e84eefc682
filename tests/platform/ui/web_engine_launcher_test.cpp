/*
 * Tests that web views made before a browser engine has started take loads, scripts and delegate
 * calls at once, and hand them to the engine when it starts. The fixture builds a
 * WebEngineLauncher from two callbacks. A load step counts its runs and returns loadError. A start
 * step records the error it is given and returns either a factory of fake engines that share one
 * state, or an empty factory when startable is false. launch() replaces the launcher and installs
 * its factory for views made afterwards, and showScreen() reports a shown frame and spins the loop
 * until the start step has run.
 */
#include "platform/ui/Frames.h"
#include "platform/ui/WebEngineLauncher.h"
#include "platform/ui/WebView.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/testing/FakeWebEngine.h"
#include "tests/support/ui_fixture.h"

#include <atomic>

using namespace ui;

namespace {

// Upper bound for loop.runUntil while the launcher's load runs on its thread; reaching it fails
// the ASSERT instead of hanging the test.
const core::Duration kWait = core::seconds(60);
constexpr const char* kPage = "http://127.0.0.1:8080/phone/help/help.html";

// What a web view tells its delegate, in order.
struct LoadEvents : WebViewDelegate {
    // Entries read "ask <url>", "start", "finish" or "fail <code>", so each test compares the
    // whole sequence in one check.
    std::vector<std::string> events;
    // webViewShouldStartLoad declines exactly this URL; the "refused" case sets it and the loop of
    // cases clears it again.
    std::string refused;
    bool webViewShouldStartLoad(WebView&, const WebRequest& request) override {
        events.push_back("ask " + request.url);
        return request.url != refused;
    }
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoad(WebView&, const core::Error& e) override {
        events.push_back("fail " + std::to_string(e.code));
    }
};

// Web views on a browser engine whose start is long: its load runs on a thread, its start
// gives fake engines (or none). A front end shows the window, so the load waits for the
// screen that asked to be shown.
struct WebEngineLauncherTest : UiTest {
    // Every FakeWebEngine the factory makes shares this state, so tests read the loads and script
    // answers of all engines in one place.
    std::shared_ptr<FakeWebEngine::State> engine = std::make_shared<FakeWebEngine::State>();
    std::shared_ptr<LoadEvents> recorder = std::make_shared<LoadEvents>();
    std::string loadError;
    bool startable = true;
    // Atomic because the load step increments it on the launcher's thread while the test body
    // reads it.
    std::atomic<int> loads = 0;
    int starts = 0;
    std::string startError;
    std::unique_ptr<WebEngineLauncher> launcher;

    WebEngineLauncherTest() {
        // Only "document.title" gets an answer, the title the tests expect; any other script gets
        // nullopt.
        engine->responder = [](const std::string& script) -> std::optional<std::string> {
            if (script == "document.title") return "使用帮助";
            return std::nullopt;
        };
        // The launcher is in place before any view is made, so every makeView browser view uses
        // its factory.
        launch();
        Frames::shown();
    }
    ~WebEngineLauncherTest() override {
        // The launcher's callbacks capture this fixture, so the global factory and loader are
        // cleared before it is destroyed and later tests do not reach them.
        WebView::setEngineFactory({});
        WebView::setNetworkLoader({});
    }

    // A launcher of its own, not started, for the views made from now on.
    void launch() {
        // Reset so that each fresh launcher, including one per case in a loop of cases, is counted
        // from zero.
        loads = 0;
        starts = 0;
        // The previous launcher is destroyed here; views made from now on wait for this one, which
        // has not started.
        launcher = std::make_unique<WebEngineLauncher>(
            WebEngineLauncher::Start{[this] {
                                         ++loads;
                                         // Whatever this returns reaches the start step as its
                                         // error, which the failure test checks through
                                         // startError.
                                         return loadError;
                                     },
                                     [this](const std::string& error) -> WebEngineFactory {
                                         ++starts;
                                         startError = error;
                                         // An empty factory means no engine is available, so views
                                         // fall back to plain documents (isBrowser() is false).
                                         if (!startable) return {};
                                         return [this] { return std::make_unique<FakeWebEngine>(engine); };
                                     }});
        WebView::setEngineFactory(launcher->factory());
    }

    std::shared_ptr<WebView> makeView() {
        auto web = WebView::createBrowser({0, 64, 320, 504});
        web->setDelegate(recorder);
        window->addSubview(web);
        return web;
    }
    // The screen that asked has been shown: the engine starts.
    void showScreen() {
        Frames::shown();
        // runUntil returns false on timeout and the ASSERT ends only this helper, so callers wrap
        // it in ASSERT_NO_FATAL_FAILURE to stop the test as well.
        ASSERT_TRUE(loop.runUntil([&] { return starts > 0; }, kWait));
        // Lets the loads and scripts held for the new engine run before the caller checks them.
        loop.runUntilIdle();
    }
};

} // namespace

TEST_F(WebEngineLauncherTest, APageAskedForWhileTheEngineStartsShowsItsLoadAtOnceAndLoadsOnceItRuns) {
    auto web = makeView();
    EXPECT_TRUE(web->isBrowser());
    EXPECT_TRUE(web->isEngineStarting());
    web->loadRequest(kPage);
    std::optional<std::string> answer;
    web->evaluateJavaScript("document.title",
                            [&](core::Result<std::string> r) { answer = r.valueOr("(error)"); });
    loop.runUntilIdle();

    // Asked about and started, as an engine tells a load, with no engine yet.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"ask " + std::string(kPage), "start"}));
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(web->mainDocumentURL(), kPage);
    EXPECT_TRUE(engine->loads.empty());
    EXPECT_FALSE(answer);
    const std::string dump = test::Driver(window).dump();
    EXPECT_NE(dump.find(" starting loading"), std::string::npos) << dump;

    // Nothing of the engine loads until the screen that asked has been shown.
    loop.runUntilIdle();
    // Both counters are still zero: the engine neither loads nor starts until the screen has been
    // shown.
    EXPECT_EQ(loads.load(), 0);
    EXPECT_EQ(starts, 0);
    EXPECT_TRUE(web->isEngineStarting());

    ASSERT_NO_FATAL_FAILURE(showScreen());
    EXPECT_FALSE(web->isEngineStarting());
    EXPECT_EQ(engine->loads, std::vector<std::string>{kPage});
    EXPECT_EQ(answer, "使用帮助") << "what was asked meanwhile is answered by the engine";
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"ask " + std::string(kPage), "start", "finish"}))
        << "the engine's own decision and start of that load are not told again";
    EXPECT_EQ(web->title(), "使用帮助");

    // Running, the engine takes later loads and views as they come, with no second start.
    web->loadRequest(std::string(kPage) + "?again");
    loop.runUntilIdle();
    // Three more events follow the first three, and the fourth is the decision on the new URL, now
    // asked by the running engine.
    EXPECT_EQ(recorder->events.size(), 6u);
    EXPECT_EQ(recorder->events[3], "ask " + std::string(kPage) + "?again");
    auto second = makeView();
    EXPECT_FALSE(second->isEngineStarting());
    EXPECT_TRUE(second->isBrowser());
    // Still one load and one start after a second load and a second view.
    EXPECT_EQ(loads.load(), 1);
    EXPECT_EQ(starts, 1);
}

TEST_F(WebEngineLauncherTest, ALoadRefusedReplacedOrStoppedBeforeTheStartNeverReachesTheEngine) {
    const std::string other = "http://127.0.0.1:8080/other.html";
    const std::string ask = "ask " + std::string(kPage);
    // Built the same way LoadEvents formats a failure, from the numeric value of the cancel code.
    const std::string cancelled = "fail " + std::to_string(static_cast<int>(WebLoadError::Cancelled));
    struct Case {
        const char* name;
        std::function<void(WebView&)> act;
        std::vector<std::string> events;
        std::vector<std::string> loads;
    } cases[] = {
        {"refused",
         [&](WebView& web) {
             recorder->refused = kPage;
             web.loadRequest(kPage);
         },
         {ask},
         {}},
        {"replaced",
         [&](WebView& web) {
             web.loadRequest(kPage);
             // The first load is asked about and started before it is replaced, which is what
             // produces its cancel event.
             loop.runUntilIdle();
             web.loadRequest(other);
         },
         {ask, "start", cancelled, "ask " + other, "start", "finish"},
         {other}},
        {"stopped",
         [&](WebView& web) {
             web.loadRequest(kPage);
             loop.runUntilIdle();
             web.stopLoading();
         },
         {ask, "start", cancelled},
         {}},
    };
    // Each case uses a new view and, at its end, a new launcher, so every case starts with the
    // engine not yet running.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto web = makeView();
        c.act(*web);
        loop.runUntilIdle();
        // Whatever happened to the load, the view is still waiting for its engine at this point.
        EXPECT_TRUE(web->isEngineStarting());
        ASSERT_NO_FATAL_FAILURE(showScreen());
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_EQ(engine->loads, c.loads);
        EXPECT_FALSE(web->isLoading());
        web->removeFromSuperview();
        recorder->events.clear();
        recorder->refused.clear();
        engine->loads.clear();
        // The previous launcher has started, so without a new one the next case's view would not
        // be starting.
        launch();
    }
}

TEST_F(WebEngineLauncherTest, WhereTheEngineCannotStartThePagesShowAsText) {
    // The load step fails with this message; the start step receives it and, since startable is
    // false, returns no engine.
    loadError = "libsc_web_engine.so: cannot open shared object file";
    startable = false;
    // Answers on a later loop turn with fixed HTML, which the document views parse into the titles
    // and text checked below.
    WebView::setNetworkLoader([](const std::string& url, WebView::LoadCompletion done) {
        core::RunLoop::current().post([url, done] {
            done(WebView::Response{"<title>使用帮助</title><p>家长和老师用手机号登录。</p>", url});
        });
    });
    auto page = makeView();
    page->loadRequest(kPage);
    auto notice = makeView();
    notice->loadHTMLString("<title>放假通知</title><p>周五放假。</p>", "file:///app/");
    std::optional<core::Result<std::string>> answer;
    page->evaluateJavaScript("document.title", [&](core::Result<std::string> r) { answer = std::move(r); });
    ASSERT_NO_FATAL_FAILURE(showScreen());

    EXPECT_EQ(startError, loadError) << "the start hears why the load failed";
    ASSERT_TRUE(answer);
    // The waiting script gets an error result, since no engine exists to run it.
    EXPECT_FALSE(*answer) << "what waited is answered, without a script run";
    for (const auto& [web, title, text] : {std::tuple{page, "使用帮助", "家长和老师用手机号登录。"},
                                           std::tuple{notice, "放假通知", "周五放假。"}}) {
        SCOPED_TRACE(title);
        EXPECT_FALSE(web->isBrowser());
        EXPECT_EQ(web->title(), title);
        EXPECT_EQ(web->document().text, text);
    }
    EXPECT_FALSE(makeView()->isBrowser()) << "views made afterwards are documents at once";
    EXPECT_EQ(loads.load(), 1);
    EXPECT_EQ(starts, 1);
    // The start step returned an empty factory, so the launcher never runs.
    EXPECT_FALSE(launcher->isRunning());
}

// Tests and benchmarks draw no frames: nothing waits for one.
TEST(WebEngineLauncher, WithoutAFrontEndShowingTheEngineStartsOnceLoaded) {
    // No UiTest fixture and no Frames::shown() call here; the engine still starts once its load
    // step has finished.
    core::RunLoop loop{std::make_shared<core::ManualClock>()};
    auto engine = std::make_shared<FakeWebEngine::State>();
    int starts = 0;
    WebEngineLauncher launcher({[] { return std::string(); },
                                [&](const std::string&) -> WebEngineFactory {
                                    ++starts;
                                    return [engine] { return std::make_unique<FakeWebEngine>(engine); };
                                }});
    // The factory is called directly and its engine handed to the view, which then keeps the load
    // until the launcher has started.
    auto web = WebView::createWithEngine(launcher.factory()(), {0, 0, 320, 504});
    web->loadRequest(kPage);
    ASSERT_TRUE(loop.runUntil([&] { return starts > 0; }, kWait));
    loop.runUntilIdle();
    EXPECT_TRUE(launcher.isRunning());
    EXPECT_EQ(engine->loads, std::vector<std::string>{kPage});
}
