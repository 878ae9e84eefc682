#pragma once

#include "platform/ui/WebView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace school {

class TQHWebViewProgress;

class TQHWebViewProgressDelegate {
public:
    virtual ~TQHWebViewProgressDelegate() = default;
    virtual void webViewProgress(TQHWebViewProgress& progress, float value) = 0;
};

// The web page's web-view delegate: estimates how far the page has loaded from the load events
// and the document's ready state (0.0 to 1.0, growing until the next page), passes every call
// on to the page and to the script bridge, refuses the bridge's signals and its own completion
// signal, and announces each failed load with "canReload" (sent by the web view it came from).
//
// A page reports "interactive" before its load event; the proxy then has the page load a
// hidden frame at "/tqhwebviewprogressproxy/complete" of its own origin when the load event
// fires, and that request (refused) completes the estimate.
class TQHWebViewProgress : public ui::WebViewDelegate,
                           public std::enable_shared_from_this<TQHWebViewProgress> {
public:
    static constexpr float kInitialProgressValue = 0.1f;
    static constexpr float kInteractiveProgressValue = 0.5f;
    static constexpr float kFinalProgressValue = 0.9f;
    static constexpr const char* kCompleteRPCURLPath = "/tqhwebviewprogressproxy/complete";

    float progress() const { return m_progress; }
    std::uint64_t loadingCount() const { return m_loadingCount; }
    const std::string& currentURL() const { return m_currentURL; }

    void setProgressDelegate(std::weak_ptr<TQHWebViewProgressDelegate> d) {
        m_progressDelegate = std::move(d);
    }
    void setWebViewProxyDelegate(std::weak_ptr<ui::WebViewDelegate> d) {
        m_webViewProxyDelegate = std::move(d);
    }
    void setWebBridgeDelegate(std::weak_ptr<ui::WebViewDelegate> d) { m_webBridgeDelegate = std::move(d); }
    void setProgressBlock(std::function<void(float)> block) { m_progressBlock = std::move(block); }

    // Counts and estimate back to 0 (which is always reported).
    void reset();

    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const core::Error& error) override;

private:
    void setProgress(float value);
    void startProgress();
    void incrementProgress();
    void completeProgress();
    void readyStateStep(ui::WebView& webView, bool failed);

    std::uint64_t m_loadingCount = 0;
    std::uint64_t m_maxLoadCount = 0;
    std::string m_currentURL;
    bool m_interactive = false;
    float m_progress = 0;
    std::weak_ptr<TQHWebViewProgressDelegate> m_progressDelegate;
    std::weak_ptr<ui::WebViewDelegate> m_webViewProxyDelegate;
    std::weak_ptr<ui::WebViewDelegate> m_webBridgeDelegate;
    std::function<void(float)> m_progressBlock;
};

} // namespace school
