/*
 * Drives a PageScriptBridge attached to a fake web view. It covers native calls held until the
 * page loads, the injected page script, messages the page queues (fetched when the page signals),
 * escaping of message text, truncation in the log, stopPlay notices and the page filter. The
 * fixture registers two named handlers and a default handler that record what they get. It also
 * makes the bridge the web view's delegate, so load and navigation events reach it. Each step runs
 * the loop until idle, then reads the scripts the engine evaluated (takeScripts) and the messages
 * decoded from them (delivered).
 */
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "tests/app/apps/web_page_fixture.h"

namespace web_test {
namespace {

class BridgeTest : public WebTest {
protected:
    BridgeTest() {
        webView = makeWebView();
        // The default handler serves page messages that carry no handlerName: it records their
        // payload and answers with a fixed string, which the page receives as responseData.
        bridge = PageScriptBridge::bridgeForWebView(webView, [this](const Value& data, auto respond) {
            defaultCalls.push_back(data);
            respond(Value("default answer"));
        });
        // rfind with position 0 is a prefix test: kSite + "/other.html" passes, while an address
        // on another host fails and gets nothing of the bridge.
        bridge->setPageFilter([](const std::string& url) { return url.rfind(kSite, 0) == 0; });
        bridge->registerHandler("getVersion", [this](const Value& data, auto respond) {
            // A page message with no data reaches the handler as a value that describe() prints as
            // "(null)", which is what the cases expect.
            calls.push_back("getVersion " + data.describe());
            respond(Value::object({{"status", "success"}, {"data", "v1.1"}}));
        });
        // log never calls its responder, so a page message to it is not answered.
        bridge->registerHandler(
            "log", [this](const Value& data, auto) { calls.push_back("log " + data.describe()); });
        webView->setDelegate(bridge);
    }
    void loadPage(const std::string& url = kAppPage) {
        webView->loadRequest(url);
        // Running the loop until idle lets the finished-load work (probe, injection, held calls)
        // happen before a test reads the scripts.
        loop.runUntilIdle();
    }
    // The page signals that it has queued messages.
    void signal() {
        // A navigation to kSignal within the current page is the page's cue; the bridge answers it
        // by evaluating the fetch-queue script rather than treating it as a load.
        engine->client->engineShouldStartLoad({kSignal, engine->current, ui::WebNavigationType::Other});
        loop.runUntilIdle();
    }

    std::shared_ptr<ui::WebView> webView;
    std::shared_ptr<PageScriptBridge> bridge;
    std::vector<Value> defaultCalls;
    std::vector<std::string> calls;
};

// Callback ids are numbered only for calls that pass a callback: send is the third call but gets
// objc_cb_2, because refresh took no id.
TEST_F(BridgeTest, NativeCallsWaitForTheFirstFinishedLoadThenGoAtOnceAfterTheInjectedScript) {
    std::vector<Value> answers;
    bridge->callHandler("showTime", Value("08:00"), [&](const Value& v) { answers.push_back(v); });
    bridge->callHandler("refresh");
    bridge->send(Value::object({{"k", 1}}), [&](const Value& v) { answers.push_back(v); });
    loop.runUntilIdle();
    EXPECT_TRUE(takeScripts().empty()) << "nothing reaches a page before it has loaded";

    loadPage();
    auto scripts = takeScripts();
    // The probe and the page script come first, and the held calls are delivered after them in
    // call order.
    ASSERT_GE(scripts.size(), 5u);
    EXPECT_EQ(scripts[0], PageScriptBridge::kProbeScript);
    EXPECT_EQ(scripts[1], PageScriptBridge::pageScript()) << "the page lacked the bridge";
    EXPECT_FALSE(scripts[1].empty());
    const auto messages = delivered(scripts);
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0],
              Value::object({{"data", "08:00"}, {"callbackId", "objc_cb_1"}, {"handlerName", "showTime"}}));
    EXPECT_EQ(messages[1], Value::object({{"handlerName", "refresh"}})) << "no callback, no callbackId";
    EXPECT_EQ(messages[2], Value::object({{"data", Value::object({{"k", 1}})}, {"callbackId", "objc_cb_2"}}));

    // Once the page has loaded, a new call is delivered at once, with no probe or injection ahead
    // of it.
    bridge->callHandler("later", Value(3));
    EXPECT_EQ(delivered(takeScripts()),
              std::vector<Value>{Value::object({{"data", 3}, {"handlerName", "later"}})});

    // The page answers the first call; a second answer with the same id finds nobody waiting.
    const Value answer = Value::object({{"responseId", "objc_cb_1"}, {"responseData", "ok"}});
    // The duplicate shows that a callback is dropped after its first answer: answers ends with a
    // single entry.
    pageQueues(Value::array({answer, answer}));
    signal();
    EXPECT_EQ(answers, std::vector<Value>{Value("ok")});
}

// Each case clears calls and defaultCalls so counts do not carry over, queues a batch, signals,
// and checks that the first script fetched the queue. It then checks which handlers ran, what the
// page was answered and how often the default handler ran.
TEST_F(BridgeTest, PageCallsAreHandledInOrderAndAnswered) {
    loadPage();
    takeScripts();
    struct Case {
        const char* name;
        Value queue;
        std::vector<std::string> calls;
        std::vector<Value> answers; // delivered to the page
        std::size_t defaultCalls;
    };
    const Case cases[] = {
        {"named call with a callback id",
         Value::array({Value::object({{"handlerName", "getVersion"}, {"callbackId", "page_cb_7"}})}),
         {"getVersion (null)"},
         {Value::object({{"responseId", "page_cb_7"},
                         {"responseData", Value::object({{"status", "success"}, {"data", "v1.1"}})}})},
         0},
        {"no name: the default handler",
         Value::array({Value::object({{"data", "hi"}, {"callbackId", "page_cb_8"}})}),
         {},
         {Value::object({{"responseId", "page_cb_8"}, {"responseData", "default answer"}})},
         1},
        {"no callback id: run, not answered",
         Value::array({Value::object({{"handlerName", "getVersion"}})}),
         {"getVersion (null)"},
         {},
         0},
        {"an unknown name is answered {} and the batch goes on",
         Value::array({Value::object({{"handlerName", "nope"}, {"callbackId", "page_cb_9"}}),
                       Value::object({{"handlerName", "log"}, {"data", "second"}})}),
         {"log second"},
         {Value::object({{"responseId", "page_cb_9"}, {"responseData", Value::object({})}})},
         0},
        {"what is no object is skipped",
         Value::array({Value("text"), Value::object({{"handlerName", "log"}, {"data", 2}})}),
         {"log 2"},
         {},
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        defaultCalls.clear();
        pageQueues(c.queue);
        signal();
        auto scripts = takeScripts();
        ASSERT_FALSE(scripts.empty());
        EXPECT_EQ(scripts[0], PageScriptBridge::kFetchQueueScript);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(delivered(scripts), c.answers);
        EXPECT_EQ(defaultCalls.size(), c.defaultCalls);
    }
    // A queue that is no array is only logged.
    answer(PageScriptBridge::kFetchQueueScript, "{\"handlerName\":\"log\"}");
    calls.clear();
    signal();
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(loggedStartingWith("PageScriptBridge: WARNING: Invalid object received:"));
}

// The text mixes quotes, a backslash, CR, LF, a form feed, U+2028, U+2029 and a closing script
// tag. The evaluated script must hold no raw newline or U+2028, yet the page must decode the exact
// original.
TEST_F(BridgeTest, MessageTextsArriveUnchangedThroughTheScriptLiteral) {
    loadPage();
    takeScripts();
    const std::string tricky = "it's \"quoted\" \\ back\nslash\r\f line\u2028sep\u2029end </script>";
    bridge->callHandler("echo", Value(tricky));
    const auto scripts = takeScripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].find('\n'), std::string::npos);
    EXPECT_EQ(scripts[0].find("\u2028"), std::string::npos)
        << "line separators end a literal in older engines";
    EXPECT_EQ(delivered(scripts)[0]["data"].text(), tricky);
}

TEST_F(BridgeTest, LogsMessagesWholeUpTo500UnitsAndCutsLongerOnes) {
    PageScriptBridge::enableLogging();
    loadPage();
    // {"data":"xxx…"} is 11 characters around the text.
    for (const std::size_t length : {500u, 501u}) {
        logLines.clear();
        // The body is length-12 ASCII letters plus one CJK character, which is one UTF-16 unit but
        // three UTF-8 bytes. With the 11 wrapping characters, 488 + 1 + 11 = 500 and 489 + 1 + 11
        // = 501 units.
        const std::string body = std::string(length - 11 - 1, 'a') + "汉";
        bridge->send(Value(body));
        const std::string text = "{\"data\":\"" + body + "\"}";
        ASSERT_EQ(foundation::text::utf16Length(text), length);
        // At 501 units the cut drops only the closing brace, the single unit past 500, and appends
        // " [...]"; a cut counted in bytes would land elsewhere because of the CJK character.
        if (length == 500)
            EXPECT_TRUE(logged("PSB SEND: " + text));
        else
            EXPECT_TRUE(logged("PSB SEND: " + text.substr(0, text.size() - 1) + " [...]"))
                << "the first 500 units";
    }
}

// Each observer is registered with a web view as the sender, so only the bridge's own view may
// raise mine, and others must stay at zero.
TEST_F(BridgeTest, StopPlayOnlyWhenTheAddressChangesAndOnlyForItsOwnWebView) {
    int mine = 0, others = 0;
    auto owner = std::make_shared<int>(0);
    auto& center = foundation::NotificationCenter::defaultCenter();
    center.addObserver(
        owner, "stopPlay", [&](const foundation::Notification&) { ++mine; }, webView.get());
    auto otherView = ui::WebView::createWithEngine(std::make_unique<ui::FakeWebEngine>());
    center.addObserver(
        owner, "stopPlay", [&](const foundation::Notification&) { ++others; }, otherView.get());

    loadPage();
    EXPECT_EQ(mine, 1);
    pageQueues(Value::array({}));
    signal();
    // The signal navigation changes the address from the loaded page to the signal URL, so it
    // counts.
    EXPECT_EQ(mine, 2) << "the first signal after a navigation is a new address";
    signal();
    EXPECT_EQ(mine, 2);
    // The first reload is a change back from the signal URL; the second repeats the same address
    // and adds nothing.
    loadPage();
    loadPage();
    EXPECT_EQ(mine, 3) << "the same address again is no change";
    EXPECT_EQ(others, 0);
}

TEST_F(BridgeTest, InjectsOnlyWhenNoLoadIsLeftAndThePageLacksTheBridge) {
    // holdLoads stops the fake engine from finishing loads by itself, so the test reports each
    // start and finish; injection waits until both started loads have finished.
    engine->holdLoads = true;
    webView->loadRequest(kAppPage);
    loop.runUntilIdle();
    engine->client->engineDidStartLoad(); // a second load under way
    engine->client->engineDidFinishLoad();
    loop.runUntilIdle();
    EXPECT_TRUE(takeScripts().empty()) << "one load is still under way";
    engine->client->engineDidFinishLoad();
    loop.runUntilIdle();
    EXPECT_EQ(takeScripts(),
              (std::vector<std::string>{PageScriptBridge::kProbeScript, PageScriptBridge::pageScript()}));

    // A page that brings its own bridge is left alone.
    answer(PageScriptBridge::kProbeScript, "true");
    engine->holdLoads = false;
    loadPage(std::string(kSite) + "/other.html");
    EXPECT_EQ(takeScripts(), std::vector<std::string>{PageScriptBridge::kProbeScript});
}

// A page outside kSite gets no probe, no injection and no held call, no queue fetch on signal, and
// nothing from later calls.
TEST_F(BridgeTest, APageOfAnotherOriginGetsNothingOfTheBridge) {
    bridge->callHandler("showTime", Value("08:00"));
    loadPage("http://elsewhere.example/page.html");
    EXPECT_TRUE(takeScripts().empty()) << "no injection and no delivery";
    pageQueues(Value::array({Value::object({{"handlerName", "getVersion"}, {"callbackId", "x"}})}));
    signal();
    EXPECT_TRUE(takeScripts().empty()) << "its queue is not even fetched";
    EXPECT_TRUE(calls.empty());
    bridge->callHandler("later");
    EXPECT_TRUE(takeScripts().empty());
}

} // namespace
} // namespace web_test
