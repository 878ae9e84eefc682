/*
 * A WebEngine with no browser that keeps what a test inspects in a shared State and plays load
 * events on later turns of the current run loop. loadURL asks the client on a later turn, and
 * navigate asks at once and loads only top-level requests. loadHTML and goBack load without
 * asking. All of these end in startLoad. Posted work holds a weak pointer to m_alive and does
 * nothing once the engine is destroyed.
 */
#include "platform/ui/testing/FakeWebEngine.h"

#include "platform/core/RunLoop.h"
#include "platform/graphics/Image.h"
#include "platform/ui/WebView.h"

namespace ui {

FakeWebEngine::FakeWebEngine() : m_state(std::make_shared<State>()) {}

void FakeWebEngine::navigate(const std::string& url, const std::string& mainDocument,
                             WebNavigationType type) {
    // An empty mainDocument makes the request its own main document, so it is top level. With no
    // client, nothing loads.
    WebRequest request{url, mainDocument.empty() ? url : mainDocument, type};
    if (!m_state->client || !m_state->client->engineShouldStartLoad(request)) return;
    // A frame's load tells the view nothing, as the real engine's do not.
    if (request.topLevel()) startLoad(url, type, true);
}

void FakeWebEngine::loadURL(const std::string& url) {
    m_state->loads.push_back(url);
    std::weak_ptr<int> alive = m_alive;
    core::RunLoop::current().post([this, alive, url] {
        if (alive.expired()) return;
        WebRequest request{url, url, WebNavigationType::Other};
        if (!m_state->client || !m_state->client->engineShouldStartLoad(request)) return;
        startLoad(url, WebNavigationType::Other, true);
    });
}

void FakeWebEngine::loadHTML(const std::string& html, const std::string& baseURL) {
    m_state->html.push_back(html);
    // The client is not asked: the HTML loads at once under baseURL, or about:blank, which also
    // goes into history.
    startLoad(baseURL.empty() ? "about:blank" : baseURL, WebNavigationType::Other, true);
}

// The current address changes immediately, and history grows only for new loads, not for going
// back. The start event comes one turn later and the end on the turn after. holdLoads, checked
// after the start, keeps the end back until the test calls finishLoad or failLoad.
void FakeWebEngine::startLoad(const std::string& url, WebNavigationType type, bool keepHistory) {
    (void)type;
    m_state->current = url;
    if (keepHistory) m_state->history.push_back(url);
    std::weak_ptr<int> alive = m_alive;
    core::RunLoop::current().post([this, alive, url] {
        if (alive.expired() || !m_state->client) return;
        m_state->client->engineDidStartLoad();
        if (m_state->holdLoads) return;
        core::RunLoop::current().post([this, alive, url] {
            if (alive.expired() || m_state->holdLoads) return;
            // Addresses match exactly, e.g. failing {"x"} fails a load of "x" with the network
            // code.
            if (m_state->failing.contains(url))
                failLoad(core::makeError("the page cannot be reached: " + url,
                                         static_cast<int>(WebLoadError::Network)));
            else
                finishLoad();
        });
    });
}

void FakeWebEngine::finishLoad() {
    if (m_state->client) m_state->client->engineDidFinishLoad();
}

void FakeWebEngine::failLoad(core::Error error) {
    if (m_state->client) m_state->client->engineDidFailLoad(error);
}

void FakeWebEngine::stopLoading() {
    failLoad(core::makeError("stopped", static_cast<int>(WebLoadError::Cancelled)));
}

// The back of history is the current page, so [a, b, c] goes back to b and leaves [a, b].
void FakeWebEngine::goBack() {
    if (!canGoBack()) return;
    m_state->history.pop_back();
    startLoad(m_state->history.back(), WebNavigationType::BackForward, false);
}

void FakeWebEngine::evaluate(const std::string& script, ScriptCompletion done) {
    m_state->scripts.push_back(script);
    std::optional<std::string> answer;
    if (m_state->responder) answer = m_state->responder(script);
    // The responder answers at once. Its answer, or the empty text, reaches done on a later turn,
    // without the liveness check.
    core::RunLoop::current().post(
        [done = std::move(done), answer = answer.value_or(std::string())] { done(answer); });
}

void FakeWebEngine::snapshot(SnapshotCompletion done) {
    // Each dimension is truncated and raised to at least 1, so a zero-size view still gets a 1x1
    // image.
    const int width = std::max(1, static_cast<int>(m_state->size.width));
    const int height = std::max(1, static_cast<int>(m_state->size.height));
    core::RunLoop::current().post(
        [done = std::move(done), width, height] { done(graphics::Image::create(width, height)); });
}

} // namespace ui
