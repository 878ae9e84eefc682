/*
 * Implements the bridge declared in the header. Outgoing calls become message dictionaries in
 * sendData; these are either held in the startup queue or dispatched at once as a delivery script.
 * Incoming calls arrive when the page's signal navigation makes flushMessageQueue fetch the page's
 * queue. handleMessages then parses that queue and routes each message to a waiting answer
 * callback or to a handler. The load callbacks count loads in progress, inject the page script
 * when a finished load leaves the page without it, and then release the held messages. Every
 * delivery and every fetch first checks servesPage against the page filter.
 */
#include "apps/PageScriptBridge.h"

#include "apps/WebAddress.h"
#include "common/session/Notifications.h"
#include "platform/core/Log.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"

#include <exception>

namespace school {

using foundation::format;
using foundation::Value;

namespace {

// A function-local static shared by every bridge. Nothing sets it back to false.
bool& loggingFlag() {
    static bool enabled = false;
    return enabled;
}

// These names appear only in warning lines; "nothing" is a Value that holds no value at all.
const char* typeNameOf(const Value& value) {
    if (value.isDictionary()) return "object";
    if (value.isArray()) return "array";
    if (value.isText()) return "text";
    if (value.isNumber()) return "number";
    if (value.isNull()) return "null";
    return "nothing";
}

// A failed write gives an empty text.
std::string compactJSON(const Value& value) {
    auto text = foundation::json::write(value, foundation::json::Style::Compact);
    return text ? *text : std::string();
}

// The search resumes after the inserted text, so a replacement that contains the searched text is
// not replaced again. For example, a\b becomes a\\b in one pass, not an endless loop.
void replaceEvery(std::string& text, std::string_view from, std::string_view to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::shared_ptr<PageScriptBridge>
PageScriptBridge::bridgeForWebView(const std::shared_ptr<ui::WebView>& webView, Handler handler) {
    return bridgeForWebView(webView, {}, std::move(handler));
}

std::shared_ptr<PageScriptBridge>
PageScriptBridge::bridgeForWebView(const std::shared_ptr<ui::WebView>& webView,
                                   std::weak_ptr<ui::WebViewDelegate> webViewDelegate, Handler handler) {
    // The constructor is private, and the bridge must be owned by a shared_ptr, because the
    // asynchronous callbacks take weak_from_this.
    std::shared_ptr<PageScriptBridge> bridge(new PageScriptBridge());
    bridge->m_messageHandler = std::move(handler);
    bridge->m_webView = webView;
    bridge->m_webViewDelegate = std::move(webViewDelegate);
    // A new bridge starts out holding: nothing is sent before its first finished load.
    bridge->reset();
    return bridge;
}

void PageScriptBridge::enableLogging() {
    loggingFlag() = true;
}

bool PageScriptBridge::loggingEnabled() {
    return loggingFlag();
}

void PageScriptBridge::registerHandler(const std::string& name, Handler handler) {
    // Registering the same name again replaces the earlier handler.
    m_messageHandlers[name] = std::move(handler);
}

void PageScriptBridge::callHandler(const std::string& name) {
    sendData(Value(), nullptr, name);
}

void PageScriptBridge::callHandler(const std::string& name, const Value& data) {
    sendData(data, nullptr, name);
}

void PageScriptBridge::callHandler(const std::string& name, const Value& data,
                                   ResponseCallback responseCallback) {
    sendData(data, std::move(responseCallback), name);
}

void PageScriptBridge::send(const Value& data) {
    sendData(data, nullptr, {});
}

void PageScriptBridge::send(const Value& data, ResponseCallback responseCallback) {
    sendData(data, std::move(responseCallback), {});
}

void PageScriptBridge::reset() {
    // emplace ends with an empty queue, so any messages held so far are dropped as well.
    m_startupMessageQueue.emplace();
    m_responseCallbacks.clear();
    // Ids restart at objc_cb_1. Because the callbacks are cleared, an answer to an id from before
    // the reset finds nothing in handleMessages and is dropped.
    m_uniqueId = 0;
}

void PageScriptBridge::sendData(const Value& data, ResponseCallback responseCallback,
                                const std::string& handlerName) {
    Value message = Value::object({});
    // When no data is given, the page gets a message with no "data" key.
    if (!data.isNothing()) message.set("data", data);
    if (responseCallback) {
        // The counter is increased before use, so the ids run objc_cb_1, objc_cb_2, and so on.
        const std::string callbackId = format("objc_cb_%ld", ++m_uniqueId);
        m_responseCallbacks[callbackId] = std::move(responseCallback);
        message.set("callbackId", callbackId);
    }
    if (!handlerName.empty()) message.set("handlerName", handlerName);
    queueMessage(std::move(message));
}

void PageScriptBridge::queueMessage(Value message) {
    // While the bridge is holding, messages wait in sending order; otherwise they are sent at
    // once.
    if (m_startupMessageQueue)
        m_startupMessageQueue->push_back(std::move(message));
    else
        dispatchMessage(message);
}

std::string PageScriptBridge::deliveryScript(const std::string& messageJSON) {
    std::string text = messageJSON;
    // Backslashes must be doubled first. If this came after the quote pass, the backslash added
    // before each quote would be doubled too, and the quote would end the literal.
    replaceEvery(text, "\\", "\\\\");
    replaceEvery(text, "\"", "\\\"");
    replaceEvery(text, "'", "\\'");
    replaceEvery(text, "\n", "\\n");
    replaceEvery(text, "\r", "\\r");
    replaceEvery(text, "\f", "\\f");
    // Line and paragraph separators end a string literal in older engines.
    replaceEvery(text, "\u2028", "\\u2028");
    replaceEvery(text, "\u2029", "\\u2029");
    // For the message {"data":1}, the script is
    // PageScriptBridge._handleMessageFromObjC('{\"data\":1}');
    return format("PageScriptBridge._handleMessageFromObjC('%@');", text);
}

void PageScriptBridge::dispatchMessage(const Value& message) {
    const std::string json = compactJSON(message);
    // The message is logged before the checks below, so the log also shows messages that are never
    // delivered.
    log("SEND", Value(json));
    auto webView = m_webView.lock();
    if (!webView) return;
    if (!servesPage()) {
        core::Log::line("PageScriptBridge: not delivered to a page of another origin");
        return;
    }
    // The result of the evaluation is ignored; a delivery that fails in the page is not retried.
    webView->evaluateJavaScript(deliveryScript(json), [](core::Result<std::string>) {});
}

bool PageScriptBridge::servesPage() const {
    auto webView = m_webView.lock();
    if (!webView) return false;
    // Without a filter every page is served; once the web view is gone, none is.
    return !m_pageFilter || m_pageFilter(webView->mainDocumentURL());
}

void PageScriptBridge::flushMessageQueue() {
    auto webView = m_webView.lock();
    if (!webView) return;
    if (!servesPage()) {
        core::Log::line("PageScriptBridge: a page of another origin called; not answered");
        return;
    }
    // The callback holds the bridge only weakly. A bridge released while the script runs just
    // ignores the result.
    std::weak_ptr<PageScriptBridge> weak = weak_from_this();
    webView->evaluateJavaScript(kFetchQueueScript, [weak](core::Result<std::string> queue) {
        auto self = weak.lock();
        // If the fetch fails, the messages in that fetch are lost; the page's queue was handed
        // over to the fetch.
        if (!self || !queue) return;
        // The page may have changed while the fetch was on its way.
        if (!self->servesPage()) return;
        self->handleMessages(*queue);
    });
}

void PageScriptBridge::handleMessages(const std::string& queueText) {
    auto parsed = foundation::json::parse(queueText);
    // A text that is not JSON is kept as a text value, so the warning below reports it as "text"
    // and shows its contents.
    const Value messages = parsed ? std::move(parsed).value() : Value(queueText);
    if (!messages.isArray()) {
        core::Log::line(format("PageScriptBridge: WARNING: Invalid %@ received: %@", typeNameOf(messages),
                               messages.describe()));
        return;
    }
    std::weak_ptr<PageScriptBridge> weak = weak_from_this();
    for (const Value& message : messages.items()) {
        if (!message.isDictionary()) {
            core::Log::line(format("PageScriptBridge: WARNING: Invalid %@ received: %@", typeNameOf(message),
                                   message.describe()));
            continue;
        }
        log("RCVD", message);
        // These are answers to the bridge's own calls. The callback is taken out of the map before
        // it runs, so each id is answered at most once.
        if (message.contains("responseId")) {
            const std::string responseId = message["responseId"].stringValue();
            auto found = m_responseCallbacks.find(responseId);
            // An answer nobody waits for (never asked, or answered already) is dropped.
            if (found == m_responseCallbacks.end()) continue;
            ResponseCallback callback = std::move(found->second);
            m_responseCallbacks.erase(found);
            callback(message["responseData"]);
            continue;
        }
        ResponseCallback responseCallback;
        if (message.contains("callbackId")) {
            const Value callbackId = message["callbackId"];
            // The page's callbackId goes back as responseId. The answer is queued like any
            // message, so while the bridge is holding, answers wait too.
            responseCallback = [weak, callbackId](const Value& responseData) {
                auto self = weak.lock();
                if (!self) return;
                Value answer = Value::object({{"responseId", callbackId}});
                if (!responseData.isNothing()) answer.set("responseData", responseData);
                self->queueMessage(std::move(answer));
            };
        } else {
            // Without a callbackId the answer is discarded. This lets handlers always call
            // responseCallback.
            responseCallback = [](const Value&) {};
        }
        // A message without a name goes to the handler given at creation; a named one needs a
        // handler registered under that name.
        const Handler* handler = &m_messageHandler;
        if (message.contains("handlerName")) {
            const std::string name = message["handlerName"].stringValue();
            auto found = m_messageHandlers.find(name);
            if (found == m_messageHandlers.end()) {
                // The page hears that nobody answers, and its other calls still run.
                core::Log::line(format("PSB Warning: No handler for %@", name));
                responseCallback(Value::object({}));
                continue;
            }
            handler = &found->second;
        }
        // The handler given at creation may be empty; then unnamed messages are answered with an
        // empty object.
        if (!*handler) {
            core::Log::line("PSB Warning: No handler for a message without a name");
            responseCallback(Value::object({}));
            continue;
        }
        // A copy: the handler may register or replace handlers while it runs.
        const Handler run = *handler;
        try {
            run(message["data"], responseCallback);
        } catch (const std::exception& e) {
            core::Log::line(
                format("PageScriptBridge: WARNING: objc handler threw. %@ %@", message.describe(), e.what()));
        }
    }
}

bool PageScriptBridge::webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) {
    if (!isOwnWebView(webView)) return true;
    // The address is compared only with the last request's address, so a repeated request to the
    // same address posts nothing.
    if (m_tmpURL != request.url) {
        core::Log::line(format("/nwebpage changed!/nurl : %@", request.url));
        m_tmpURL = request.url;
        // Only this page's voice stops: the notification names the web view it came from.
        foundation::NotificationCenter::defaultCenter().post(Notifications::kStopPlay, {}, {}, &webView);
    }
    const WebAddress parts = WebAddress::of(request.url);
    // Signal navigations are cancelled, and the further delegate never sees them.
    if (parts.scheme == kSignalScheme) {
        if (parts.authority == kQueueHost)
            flushMessageQueue();
        else
            core::Log::line(
                format("PageScriptBridge: WARNING: Received unknown PageScriptBridge command %@://%@",
                       kSignalScheme, parts.path));
        return false;
    }
    // Any other request is left to the further delegate; with none, the load is allowed.
    if (auto further = m_webViewDelegate.lock()) return further->webViewShouldStartLoad(webView, request);
    return true;
}

void PageScriptBridge::webViewDidStartLoad(ui::WebView& webView) {
    if (!isOwnWebView(webView)) return;
    // Loads can overlap, as with frames, so starts are counted and each finish or failure takes
    // one off.
    ++m_numRequestsLoading;
    if (auto further = m_webViewDelegate.lock()) further->webViewDidStartLoad(webView);
}

void PageScriptBridge::webViewDidFinishLoad(ui::WebView& webView) {
    if (!isOwnWebView(webView)) return;
    // The count never goes below zero when a finish arrives without a matching start.
    if (m_numRequestsLoading > 0) --m_numRequestsLoading;
    // The page is probed only when the last load in progress ends on a page the filter accepts. If
    // the bridge object is missing, the page script is injected before the held messages go out.
    if (m_numRequestsLoading == 0 && servesPage()) {
        std::weak_ptr<PageScriptBridge> weak = weak_from_this();
        webView.evaluateJavaScript(kProbeScript, [weak](core::Result<std::string> present) {
            auto self = weak.lock();
            if (!self) return;
            auto view = self->m_webView.lock();
            // Any probe result other than the exact text "true" causes an injection, including a
            // failed probe.
            if (view && self->servesPage() && !(present && *present == "true"))
                view->evaluateJavaScript(pageScript(), [](core::Result<std::string>) {});
            self->deliverStartupQueue();
        });
    } else {
        // On a page the filter rejects, the held messages are released here and then refused one
        // by one by dispatchMessage, so they are lost.
        deliverStartupQueue();
    }
    if (auto further = m_webViewDelegate.lock()) further->webViewDidFinishLoad(webView);
}

void PageScriptBridge::webViewDidFailLoad(ui::WebView& webView, const core::Error& error) {
    if (!isOwnWebView(webView)) return;
    core::Log::line("Failed!");
    // A failed load only lowers the count; it neither probes the page nor releases held messages.
    if (m_numRequestsLoading > 0) --m_numRequestsLoading;
    if (auto further = m_webViewDelegate.lock()) further->webViewDidFailLoad(webView, error);
}

void PageScriptBridge::deliverStartupQueue() {
    if (!m_startupMessageQueue) return;
    // Holding ends before dispatch, so any message sent during this loop goes out directly instead
    // of back into the queue.
    std::vector<Value> queued = std::move(*m_startupMessageQueue);
    m_startupMessageQueue.reset();
    for (const Value& message : queued)
        dispatchMessage(message);
}

const std::string& PageScriptBridge::pageScript() {
    // The script is read once per process. A failed read is kept as an empty text and never
    // retried, so each injection then evaluates an empty script.
    static const std::string script = [] {
        auto text = foundation::FileManager::readTextFile(graphics::Image::resourceDirectory() +
                                                          "/PageScriptBridge.js");
        if (!text)
            core::Log::line("PageScriptBridge: the page script cannot be read: " + text.error().message);
        return text ? std::move(text).value() : std::string();
    }();
    return script;
}

void PageScriptBridge::log(const char* action, const Value& value) {
    if (!loggingFlag()) return;
    std::string text = value.isText() ? value.text() : compactJSON(value);
    // Texts longer than 500 UTF-16 units are cut after the 500th unit. byteRange turns that into a
    // byte offset, so no character is split: 600 Chinese characters of 3 bytes each keep their
    // first 1500 bytes.
    if (foundation::text::utf16Length(text) >= 501) {
        const foundation::text::Range bytes = foundation::text::byteRange(text, {0, 500});
        core::Log::line(format("PSB %@: %@ [...]", action, text.substr(0, bytes.end())));
        return;
    }
    core::Log::line(format("PSB %@: %@", action, text));
}

} // namespace school
