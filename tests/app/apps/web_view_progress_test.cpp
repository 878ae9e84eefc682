/*
 * Replays scripted web view events into a TQHWebViewProgress proxy and checks the progress values
 * it reports, the calls it forwards and the requests it refuses. The fixture installs the proxy as
 * the web view's delegate. One Reports object serves as both its progress delegate and its further
 * web view delegate, and a second Reports serves as its bridge delegate, so each test sees both
 * the estimate and the forwarded calls. play() feeds the events in order and supplies the
 * document.readyState answer before any finish or failure reaches the proxy. It drains the loop
 * after every step so asynchronous answers land before the next event.
 */
#include "apps/TQHWebViewProgress.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/apps/web_page_fixture.h"

namespace web_test {
namespace {

// Records each reported progress value and, as strings in call order, each web view call passed on
// to it; it allows every load it is asked about.
struct Reports : TQHWebViewProgressDelegate, ui::WebViewDelegate {
    std::vector<float> values;
    std::vector<std::string> seen; // what the further delegate was told
    void webViewProgress(TQHWebViewProgress&, float value) override { values.push_back(value); }
    bool webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& r) override {
        seen.push_back("should " + r.url);
        return true;
    }
    void webViewDidStartLoad(ui::WebView&) override { seen.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { seen.push_back("finish"); }
    void webViewDidFailLoad(ui::WebView&, const core::Error&) override { seen.push_back("fail"); }
};

// One event the web view reports to the proxy.
struct Event {
    // Redirect only moves the fake engine's current page without telling the proxy. Cancelled
    // reaches the proxy as a failure carrying the Cancelled load error rather than Network.
    enum Kind { Should, FrameShould, Redirect, Start, Finish, Fail, Cancelled } kind;
    std::string url{};   // Should: the request
    std::string state{}; // Finish, Fail: the document's ready state then
};

class ProgressTest : public WebTest {
protected:
    ProgressTest() {
        webView = makeWebView();
        proxy->setProgressDelegate(reports);
        proxy->setWebViewProxyDelegate(reports);
        proxy->setWebBridgeDelegate(bridgeSide);
        webView->setDelegate(proxy);
    }
    // Clears only the recorded values, so the returned vector holds just what this replay
    // reported, while the seen strings keep accumulating across calls.
    std::vector<float> play(const std::vector<Event>& events) {
        reports->values.clear();
        for (const auto& e : events) {
            switch (e.kind) {
            case Event::Should:
                // Passing the URL in both places makes a top-level request. Only when the proxy
                // allows it does the engine's current page move, and later FrameShould events then
                // use that page in the second place.
                if (proxy->webViewShouldStartLoad(*webView, {e.url, e.url, ui::WebNavigationType::Other}))
                    engine->current = e.url;
                break;
            case Event::FrameShould:
                proxy->webViewShouldStartLoad(*webView,
                                              {e.url, engine->current, ui::WebNavigationType::Other});
                break;
            case Event::Redirect:
                engine->current = e.url;
                break;
            case Event::Start:
                proxy->webViewDidStartLoad(*webView);
                break;
            case Event::Finish:
            case Event::Fail:
            case Event::Cancelled:
                // The ready-state answer must be in place before the proxy hears of the finish or
                // failure, since the case table shows the estimate depending on that state.
                answer("document.readyState", e.state);
                if (e.kind == Event::Finish)
                    proxy->webViewDidFinishLoad(*webView);
                else
                    proxy->webViewDidFailLoad(
                        *webView, core::makeError("x", static_cast<int>(e.kind == Event::Fail
                                                                            ? ui::WebLoadError::Network
                                                                            : ui::WebLoadError::Cancelled)));
                break;
            }
            // Draining the loop after each event lets script answers and posted reports arrive
            // before the next event, so recorded values follow the event order.
            loop.runUntilIdle();
        }
        return reports->values;
    }

    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<TQHWebViewProgress> proxy = std::make_shared<TQHWebViewProgress>();
    std::shared_ptr<Reports> reports = std::make_shared<Reports>();
    std::shared_ptr<Reports> bridgeSide = std::make_shared<Reports>();
};

const std::string kPage = std::string(kSite) + "/a.html";
// The page-load signal URL on the test site; replaying it as a frame request stands for the
// injected script announcing the load event.
const std::string kComplete = std::string(kSite) + "/tqhwebviewprogressproxy/complete";

TEST_F(ProgressTest, EstimatesFromTheEventsOfAPage) {
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<float> reported;
    };
    // The expected numbers fit steps of ceiling minus current, times the remaining fraction of
    // loads. With three starts, the first finish adds (0.5 − 0.1) × 2/3 ≈ 0.2667 to reach 0.3667;
    // the interactive state then raises the ceiling, and the second finish adds (0.9 − 0.3667) ×
    // 1/3 ≈ 0.1778 to reach 0.5444. With two starts, one finish adds (0.5 − 0.1) × 1/2 = 0.2 to
    // reach 0.3.
    const Case cases[] = {
        {"a page that loads at once",
         {{Event::Should, kPage}, {Event::Start}, {Event::Finish, "", "complete"}},
         {0.0f, 0.1f, 1.0f}},
        {"two loads, interactive after the first, completed by the load event's signal",
         {{Event::Should, kPage},
          {Event::Start},
          {Event::Start},
          {Event::Finish, "", "interactive"},
          {Event::FrameShould, kComplete}},
         {0.0f, 0.1f, 0.3f, 1.0f}},
        {"interactive lifts the ceiling to 0.9",
         {{Event::Should, kPage},
          {Event::Start},
          {Event::Start},
          {Event::Start},
          {Event::Finish, "", "interactive"},
          {Event::Finish, "", "interactive"}},
         {0.0f, 0.1f, 0.3666667f, 0.5444445f}},
        {"a jump to a fragment of the page resets nothing",
         {{Event::Should, kPage}, {Event::Start}, {Event::Should, kPage + "#part"}},
         {0.0f, 0.1f}},
        {"a frame's navigation resets nothing",
         {{Event::Should, kPage}, {Event::Start}, {Event::FrameShould, std::string(kSite) + "/ad.html"}},
         {0.0f, 0.1f}},
        {"a failure completes",
         {{Event::Should, kPage}, {Event::Start}, {Event::Fail, "", "loading"}},
         {0.0f, 0.1f, 1.0f}},
        {"a redirected load does not complete the page asked for",
         {{Event::Should, kPage},
          {Event::Start},
          {Event::Redirect, std::string(kSite) + "/b.html"},
          {Event::Finish, "", "complete"}},
         {0.0f, 0.1f}},
        {"a finish without a start leaves the estimate and never goes below 0",
         {{Event::Should, kPage}, {Event::Finish, "", "loading"}, {Event::Finish, "", "loading"}},
         {0.0f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto values = play(c.events);
        // Checking the count first keeps the index loop within both vectors, and SCOPED_TRACE
        // names the failing case.
        ASSERT_EQ(values.size(), c.reported.size());
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_NEAR(values[i], c.reported[i], 1e-5) << i;
    }
}

// After an interactive finish, the last evaluated script must point an iframe at the completion
// URL, the same signal the second table case replays.
TEST_F(ProgressTest, AnInteractivePageIsAskedToSignalItsLoadEvent) {
    play({{Event::Should, kPage}, {Event::Start}, {Event::Start}, {Event::Finish, "", "interactive"}});
    const auto scripts = takeScripts();
    ASSERT_FALSE(scripts.empty());
    EXPECT_NE(scripts.back().find("iframe.src = 'http://127.0.0.1:8080/tqhwebviewprogressproxy/complete'"),
              std::string::npos)
        << scripts.back();
}

// A completion URL on a foreign host is refused, reaches neither delegate and still completes the
// estimate. Bridge commands are refused too but go only to the bridge delegate, which logs a
// warning for a command it does not know.
TEST_F(ProgressTest, SignalsAreRefusedAndOnlyTheBridgeSeesItsOwn) {
    play({{Event::Should, kPage}});
    reports->seen.clear();
    bridgeSide->seen.clear();
    EXPECT_FALSE(
        proxy->webViewShouldStartLoad(*webView, {"http://other.example/tqhwebviewprogressproxy/complete",
                                                 kPage, ui::WebNavigationType::Other}));
    EXPECT_TRUE(reports->seen.empty());
    EXPECT_TRUE(bridgeSide->seen.empty());
    EXPECT_FLOAT_EQ(proxy->progress(), 1.0f);

    EXPECT_FALSE(proxy->webViewShouldStartLoad(*webView, {kSignal, kPage, ui::WebNavigationType::Other}));
    EXPECT_FALSE(proxy->webViewShouldStartLoad(*webView,
                                               {"psbscheme://other/x", kPage, ui::WebNavigationType::Other}));
    EXPECT_EQ(bridgeSide->seen,
              (std::vector<std::string>{"should " + std::string(kSignal), "should psbscheme://other/x"}));
    EXPECT_TRUE(
        logged("PageScriptBridge: WARNING: Received unknown PageScriptBridge command psbscheme:///x"));
}

// Failure notifications carry the failing web view as their object, so an observer filtered on
// another web view counts none. A cancelled load posts nothing yet still drives progress to 1.0.
TEST_F(ProgressTest, FailuresAreAnnouncedToTheirOwnPageExceptCancelledOnes) {
    int mine = 0, others = 0;
    auto owner = std::make_shared<int>(0);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(
        owner, "canReload", [&](const foundation::Notification&) { ++mine; }, webView.get());
    auto other = ui::WebView::createWithEngine(std::make_unique<ui::FakeWebEngine>());
    center.addObserver(
        owner, "canReload", [&](const foundation::Notification&) { ++others; }, other.get());

    play({{Event::Should, kPage}, {Event::Start}, {Event::Fail, "", "loading"}});
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(bridgeSide->seen.back(), "fail") << "the bridge's count goes back down too";
    play({{Event::Should, kPage}, {Event::Start}, {Event::Cancelled, "", "loading"}});
    EXPECT_EQ(mine, 1) << "a stopped navigation is no failure to show";
    EXPECT_FLOAT_EQ(proxy->progress(), 1.0f);
    EXPECT_EQ(others, 0);
}

} // namespace
} // namespace web_test
