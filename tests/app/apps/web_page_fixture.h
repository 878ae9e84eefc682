#pragma once

// The web page's parts on the fake browser engine and the manual clock: a web view whose engine
// records every script and answers from the test, the page's origins set in the configuration.

#include "apps/PageScriptBridge.h"
#include "apps/aboutWebPageViewController.h"
#include "common/session/AppConfig.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "common/widgets/mainNavViewController.h"
#include "platform/foundation/Json.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "platform/ui/test/Driver.h"
#include "platform/ui/testing/FakeWebEngine.h"
#include "tests/support/app_test.h"

#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace web_test {

using namespace school;
using foundation::Value;

inline constexpr const char* kSite = "http://127.0.0.1:8080";
inline constexpr const char* kOpenPlatform = "https://127.0.0.1:8090";
inline constexpr const char* kAppPage = "http://127.0.0.1:8080/apps/classboard/index.html";
inline constexpr const char* kSignal = "psbscheme://__PSB_QUEUE_MESSAGE__";

class WebTest : public school::test::AppTest {
protected:
    WebTest() {
        foundation::Config config;
        config.webServer = kSite;
        config.openPlatform = kOpenPlatform;
        config.fileServer = "http://127.0.0.1:8999/";
        AppConfig::set(config);
        engine->responder = [this](const std::string& script) -> std::optional<std::string> {
            for (const auto& [start, answer] : answers)
                if (script.rfind(start, 0) == 0) return answer;
            return std::nullopt;
        };
    }

    // A web view on a fake engine whose state the test keeps.
    std::shared_ptr<ui::WebView> makeWebView() {
        return ui::WebView::createWithEngine(std::make_unique<ui::FakeWebEngine>(engine), {0, 0, 320, 504});
    }
    // What the page answers to scripts starting with a text.
    void answer(const std::string& scriptStart, std::string value) {
        answers[scriptStart] = std::move(value);
    }
    // The page's queue, answered to the next fetch only.
    void pageQueues(const Value& messages) {
        answer(PageScriptBridge::kFetchQueueScript, *foundation::json::write(messages));
    }

    // Scripts evaluated since the last call, without those that read the page for the view
    // itself (its title and text after each load).
    std::vector<std::string> takeScripts() {
        std::vector<std::string> out;
        for (auto& s : engine->scripts)
            if (s != "document.title" && s != "document.body.innerText") out.push_back(s);
        engine->scripts.clear();
        return out;
    }
    // The messages delivered to the page since the last takeScripts(), parsed.
    static std::vector<Value> delivered(const std::vector<std::string>& scripts) {
        std::vector<Value> out;
        const std::string prefix = "PageScriptBridge._handleMessageFromObjC('";
        for (const auto& s : scripts) {
            if (s.rfind(prefix, 0) != 0) continue;
            out.push_back(foundation::json::parse(
                              unescapeLiteral(s.substr(prefix.size(), s.size() - prefix.size() - 3)))
                              .valueOr(Value()));
        }
        return out;
    }
    // What a single-quoted script literal holds, as the page's parser reads it.
    static std::string unescapeLiteral(const std::string& literal) {
        std::string out;
        for (std::size_t i = 0; i < literal.size(); ++i) {
            if (literal[i] != '\\' || i + 1 == literal.size()) {
                out += literal[i];
                continue;
            }
            const char c = literal[++i];
            if (c == 'n')
                out += '\n';
            else if (c == 'r')
                out += '\r';
            else if (c == 'f')
                out += '\f';
            else if (c == 'u') {
                const unsigned code = std::stoul(literal.substr(i + 1, 4), nullptr, 16);
                out += static_cast<char>(0xE0 | (code >> 12));
                out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (code & 0x3F));
                i += 4;
            } else
                out += c;
        }
        return out;
    }

    std::shared_ptr<ui::FakeWebEngine::State> engine = std::make_shared<ui::FakeWebEngine::State>();
    std::map<std::string, std::string> answers;
};

// The page in a navigation stack of a window, its engines fake ones, the manual clock.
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
    // Pushed as the screens push it (animated), or at once.
    void show(const std::shared_ptr<aboutWebPageViewController>& page, bool animated = false) {
        window = std::make_shared<ui::Window>();
        root = std::make_shared<ui::ViewController>();
        nav = std::make_shared<mainNavViewController>(root);
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        driver = std::make_unique<ui::test::Driver>(window);
        nav->pushViewController(page, animated);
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

} // namespace web_test
