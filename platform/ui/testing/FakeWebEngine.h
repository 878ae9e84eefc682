#pragma once

#include "platform/ui/WebEngine.h"

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace ui {

// An engine without a browser, for tests of what drives a web view: it records every script
// it is given and answers from what the test says, and plays the load events a page would
// cause, each on a later turn of the run loop, as the real engine does.
//
// A load asks the client first, then starts and finishes (or fails, for an address the test
// named); navigate() plays a navigation the page itself makes (a link, a hidden frame).
// Back goes through the addresses loaded.
class FakeWebEngine final : public WebEngine {
public:
    // What the engine remembers; the test keeps it while the web view owns the engine.
    struct State {
        std::vector<std::string> scripts;  // every script evaluated, in order
        std::vector<std::string> loads;    // every address the view asked to load
        std::vector<std::string> html;     // every HTML text shown
        std::vector<std::string> history;  // the pages loaded, oldest first
        std::set<std::string> failing;     // addresses whose loads fail
        bool holdLoads = false;            // loads start but wait for finishLoad()
        std::vector<graphics::Point> taps; // taps in the viewport
        std::vector<std::string> typed;    // typed texts
        graphics::Size size;
        // Answers a script; nothing: the empty text.
        std::function<std::optional<std::string>(const std::string& script)> responder;
        WebEngineClient* client = nullptr;
        std::string current; // main document address
    };

    FakeWebEngine();
    explicit FakeWebEngine(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return m_state; }

    // A navigation the page makes; when the client allows a top-level one, it loads.
    // mainDocument empty: the request's own address (top level).
    void navigate(const std::string& url, const std::string& mainDocument = {},
                  WebNavigationType type = WebNavigationType::LinkClicked);
    // Ends the held load: finished, or failed with error.
    void finishLoad();
    void failLoad(core::Error error);

    void setClient(WebEngineClient* client) override { m_state->client = client; }
    void loadURL(const std::string& url) override;
    void loadHTML(const std::string& html, const std::string& baseURL) override;
    void stopLoading() override;
    bool canGoBack() const override { return m_state->history.size() > 1; }
    void goBack() override;
    std::string mainDocumentURL() const override { return m_state->current; }
    void evaluate(const std::string& script, ScriptCompletion done) override;
    void setSize(graphics::Size size) override { m_state->size = size; }
    void snapshot(SnapshotCompletion done) override;
    void tap(graphics::Point point) override { m_state->taps.push_back(point); }
    void scroll(double, double) override {}
    void typeText(const std::string& text) override { m_state->typed.push_back(text); }

private:
    // Asks, then starts and ends a top-level load of url on later turns.
    void startLoad(const std::string& url, WebNavigationType type, bool keepHistory);

    std::shared_ptr<State> m_state;
    // Alive while the engine is: posted work does nothing once it is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace ui
