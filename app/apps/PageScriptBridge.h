#pragma once

#include "platform/foundation/Value.h"
#include "platform/ui/WebView.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace school {

// The script bridge between the page in one web view and the native code: each side calls the
// other's handlers by name with a JSON value and may get one answer back. Native-to-page
// messages are delivered by evaluating a script in the page; page-to-native ones wait in a
// queue in the page, which signals with a navigation to "psbscheme://__PSB_QUEUE_MESSAGE__",
// whereupon the bridge fetches and handles the whole queue. The page-side half
// (resources/PageScriptBridge.js) is injected into each page that lacks it.
//
// The bridge serves only the pages its filter accepts (the service's own origins): on any
// other page it injects nothing, handles no call and delivers nothing.
//
// It is not the web view's delegate: the progress proxy is, and passes the four calls on.
// Main thread only; a script evaluation answers on a later turn, and the bridge handles what
// it fetches in that answer, in order.
class PageScriptBridge : public ui::WebViewDelegate, public std::enable_shared_from_this<PageScriptBridge> {
public:
    // An answer value; nothing (Value()) when there is none.
    using ResponseCallback = std::function<void(const foundation::Value& responseData)>;
    // data is nothing when the caller gave none; responseCallback may be called once, now or later.
    using Handler = std::function<void(const foundation::Value& data, ResponseCallback responseCallback)>;
    using PageFilter = std::function<bool(const std::string& mainDocumentURL)>;

    static std::shared_ptr<PageScriptBridge> bridgeForWebView(const std::shared_ptr<ui::WebView>& webView,
                                                              Handler handler);
    static std::shared_ptr<PageScriptBridge>
    bridgeForWebView(const std::shared_ptr<ui::WebView>& webView,
                     std::weak_ptr<ui::WebViewDelegate> webViewDelegate, Handler handler);
    // Logging of every message, for every bridge; it stays on.
    static void enableLogging();
    static bool loggingEnabled();

    // Pages whose main document address fails the filter get nothing of the bridge. Without
    // a filter every page is served.
    void setPageFilter(PageFilter filter) { m_pageFilter = std::move(filter); }

    void registerHandler(const std::string& name, Handler handler);
    void callHandler(const std::string& name);
    void callHandler(const std::string& name, const foundation::Value& data);
    void callHandler(const std::string& name, const foundation::Value& data,
                     ResponseCallback responseCallback);
    void send(const foundation::Value& data);
    void send(const foundation::Value& data, ResponseCallback responseCallback);
    // Holds outgoing messages again until the next finished load, and forgets the callbacks
    // waiting for answers.
    void reset();

    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const core::Error& error) override;

    std::uint64_t numRequestsLoading() const { return m_numRequestsLoading; }
    bool isHolding() const { return m_startupMessageQueue.has_value(); }
    std::shared_ptr<ui::WebView> webView() const { return m_webView.lock(); }

    // The script that delivers one message text to the page, with the text escaped for a
    // single-quoted string literal.
    static std::string deliveryScript(const std::string& messageJSON);
    // The page-side script, read once from the resources.
    static const std::string& pageScript();

    // The scripts the bridge evaluates.
    static constexpr const char* kFetchQueueScript = "PageScriptBridge._fetchQueue();";
    static constexpr const char* kProbeScript = "typeof PageScriptBridge == 'object'";
    static constexpr const char* kSignalScheme = "psbscheme";
    static constexpr const char* kQueueHost = "__PSB_QUEUE_MESSAGE__";

private:
    PageScriptBridge() = default;

    void sendData(const foundation::Value& data, ResponseCallback responseCallback,
                  const std::string& handlerName);
    void queueMessage(foundation::Value message);
    void dispatchMessage(const foundation::Value& message);
    void flushMessageQueue();
    void handleMessages(const std::string& queueText);
    bool servesPage() const;
    bool isOwnWebView(const ui::WebView& webView) const { return &webView == m_webView.lock().get(); }
    void deliverStartupQueue();
    static void log(const char* action, const foundation::Value& value);

    std::weak_ptr<ui::WebView> m_webView;
    std::weak_ptr<ui::WebViewDelegate> m_webViewDelegate;
    std::optional<std::vector<foundation::Value>> m_startupMessageQueue;
    std::map<std::string, ResponseCallback> m_responseCallbacks;
    std::map<std::string, Handler> m_messageHandlers;
    std::int64_t m_uniqueId = 0;
    Handler m_messageHandler;
    std::string m_tmpURL;
    std::uint64_t m_numRequestsLoading = 0;
    PageFilter m_pageFilter;
};

} // namespace school
