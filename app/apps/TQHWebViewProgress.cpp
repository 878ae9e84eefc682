/*
 * Estimates a web view's load progress while relaying its load callbacks to a page delegate and a
 * bridge delegate. Top-level http, https or file navigations reset the counters. Each start raises
 * the live and peak load counts and lifts the estimate to its initial value; each finish or
 * failure lowers the live count, moves the estimate toward a ceiling and then checks the
 * document's readyState. Completion comes from a failure, from a complete state on the page last
 * navigated to, or from a hidden iframe request to the completion path, which an injected load
 * listener sends and shouldStartLoad catches.
 */
#include "apps/TQHWebViewProgress.h"

#include "apps/WebAddress.h"
#include "common/session/Notifications.h"
#include "platform/core/Log.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace school {

using foundation::format;

void TQHWebViewProgress::reset() {
    m_maxLoadCount = 0;
    m_loadingCount = 0;
    m_interactive = false;
    setProgress(0.0f);
}

void TQHWebViewProgress::setProgress(float value) {
    // The estimate only rises, with zero let through for resets; an equal or lower value is
    // dropped and no one is told, so 0.5 followed by 0.4 leaves 0.5.
    if (!(value > m_progress || value == 0.0f)) return;
    m_progress = value;
    if (auto d = m_progressDelegate.lock()) d->webViewProgress(*this, value);
    if (m_progressBlock) m_progressBlock(value);
}

void TQHWebViewProgress::startProgress() {
    if (m_progress < kInitialProgressValue) setProgress(kInitialProgressValue);
}

void TQHWebViewProgress::incrementProgress() {
    // Before the page is interactive the estimate stops at the interactive value; after that, at
    // the final one.
    const float ceiling = m_interactive ? kFinalProgressValue : kInteractiveProgressValue;
    // No load counted yet (a finish without its start) leaves the estimate where it is.
    if (m_maxLoadCount == 0) return;
    // The share of the peak still loading: with a peak of 4 and 1 left, the estimate moves a
    // quarter of the way from its current value to the ceiling.
    const float remaining = static_cast<float>(m_loadingCount) / static_cast<float>(m_maxLoadCount);
    setProgress(std::min(m_progress + (ceiling - m_progress) * remaining, ceiling));
}

void TQHWebViewProgress::completeProgress() {
    setProgress(1.0f);
}

bool TQHWebViewProgress::webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) {
    // The injected listener's completion request is swallowed here and ends the estimate before
    // any delegate sees it.
    if (WebAddress::of(request.url).path == kCompleteRPCURLPath) {
        completeProgress();
        return false;
    }
    bool answer = true;
    // The page delegate's answer decides; the bridge is told, but its answer is ignored.
    if (auto page = m_webViewProxyDelegate.lock()) answer = page->webViewShouldStartLoad(webView, request);
    if (auto bridge = m_webBridgeDelegate.lock()) bridge->webViewShouldStartLoad(webView, request);

    // A jump to a fragment within the same document keeps the running estimate.
    const bool isFragmentJump =
        request.url.find('#') != std::string::npos &&
        WebAddress::withoutFragment(request.url) == WebAddress::withoutFragment(webView.mainDocumentURL());
    const WebAddress address = WebAddress::of(request.url);
    const std::string& scheme = address.scheme;
    const bool isHTTPOrLocalFile = scheme == "http" || scheme == "https" || scheme == "file";
    // Only an allowed, top-level navigation resets the counters and becomes the page that a
    // complete state is checked against.
    if (answer && !isFragmentJump && isHTTPOrLocalFile && request.topLevel()) {
        m_currentURL = request.url;
        reset();
    }
    // Bridge requests are never loaded; an authority other than the queue marker is logged as
    // unknown.
    if (scheme == "psbscheme") {
        if (address.authority != "__PSB_QUEUE_MESSAGE__")
            core::Log::line(
                format("PageScriptBridge: WARNING: Received unknown PageScriptBridge command %@://%@",
                       "psbscheme", address.path));
        answer = false;
    }
    return answer;
}

void TQHWebViewProgress::webViewDidStartLoad(ui::WebView& webView) {
    if (auto page = m_webViewProxyDelegate.lock()) page->webViewDidStartLoad(webView);
    if (auto bridge = m_webBridgeDelegate.lock()) bridge->webViewDidStartLoad(webView);
    ++m_loadingCount;
    // The peak is the most loads running at once since the last reset.
    m_maxLoadCount = std::max(m_maxLoadCount, m_loadingCount);
    startProgress();
}

void TQHWebViewProgress::webViewDidFinishLoad(ui::WebView& webView) {
    if (auto page = m_webViewProxyDelegate.lock()) page->webViewDidFinishLoad(webView);
    if (auto bridge = m_webBridgeDelegate.lock()) bridge->webViewDidFinishLoad(webView);
    // Held at zero, so an unmatched finish cannot push the count below zero.
    if (m_loadingCount > 0) --m_loadingCount;
    incrementProgress();
    readyStateStep(webView, false);
}

void TQHWebViewProgress::webViewDidFailLoad(ui::WebView& webView, const core::Error& error) {
    if (auto page = m_webViewProxyDelegate.lock()) page->webViewDidFailLoad(webView, error);
    if (auto bridge = m_webBridgeDelegate.lock()) bridge->webViewDidFailLoad(webView, error);
    // A navigation that was stopped or replaced is no failure to show.
    if (error.code != static_cast<int>(ui::WebLoadError::Cancelled))
        foundation::NotificationCenter::defaultCenter().post(Notifications::kCanReload, {}, {}, &webView);
    if (m_loadingCount > 0) --m_loadingCount;
    incrementProgress();
    // A failed load is over: the estimate completes whatever the document's state.
    completeProgress();
    // The check still runs after a failure, so a page that is interactive gets its load listener;
    // the flag stops it from completing a second time.
    readyStateStep(webView, true);
}

void TQHWebViewProgress::readyStateStep(ui::WebView& webView, bool failed) {
    // The tracker and the view are both held weakly across the asynchronous script result; if
    // either is gone or the script fails, nothing happens.
    std::weak_ptr<TQHWebViewProgress> weak = weak_from_this();
    std::weak_ptr<ui::WebView> weakView = std::static_pointer_cast<ui::WebView>(webView.shared());
    webView.evaluateJavaScript("document.readyState", [weak, weakView,
                                                       failed](core::Result<std::string> state) {
        auto self = weak.lock();
        auto view = weakView.lock();
        if (!self || !view || !state) return;
        const std::string mainDocument = view->mainDocumentURL();
        const WebAddress page = WebAddress::of(mainDocument);
        // Interactive raises the ceiling and installs a load listener that requests the completion
        // path on the page's own scheme and authority, which shouldStartLoad then intercepts.
        if (*state == "interactive") {
            self->m_interactive = true;
            const std::string waitForLoad = format(
                "window.addEventListener('load',function() { var iframe = document.createElement('iframe'); "
                "iframe.style.display = 'none'; iframe.src = '%@://%@%@'; document.body.appendChild(iframe); "
                " "
                "}, false);",
                page.scheme, page.authority, kCompleteRPCURLPath);
            view->evaluateJavaScript(waitForLoad, [](core::Result<std::string>) {});
        }
        // The estimate completes only while the main document is still the address last reset for;
        // after a redirect, completion is left to the load listener.
        const bool isNotRedirect = !self->m_currentURL.empty() && self->m_currentURL == mainDocument;
        if (!failed && *state == "complete" && isNotRedirect) self->completeProgress();
    });
}

} // namespace school
