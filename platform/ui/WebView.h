#pragma once

#include "platform/core/Result.h"
#include "platform/ui/View.h"
#include "platform/ui/WebDocument.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace ui {

class ScrollView;
class WebView;

// Why a load failed (the code of the error a delegate gets).
enum class WebLoadError {
    Unsupported = 1, // a scheme other than file, http and https, or an address that does not parse
    Outside = 2,     // outside the allowed base directory
    Unreadable = 3,  // a missing or unreadable file
    Network = 4,     // the network loader failed or there is none
};

// What a web view tells about its loads. Every call has a default that does nothing.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoad(WebView& /*webView*/, const core::Error& /*error*/) {}
};

// A headless web view: loads a page from a file or an http(s) address into a small
// document (title and body text), tells its delegate when the load starts, finishes or
// fails, and draws the page as a white sheet with its title and text. Loads complete on
// later turns of the run loop, never inside loadRequest().
//
// File pages are read here. http(s) pages go through the network loader that the program
// installs once (setNetworkLoader), so that the view layer needs no network library.
class WebView : public View {
public:
    struct Response {
        std::string body;
        std::string finalUrl;
    };
    using LoadCompletion = std::function<void(core::Result<Response>)>;
    // Fetches an http(s) address and calls done once, on the main loop.
    using NetworkLoader = std::function<void(const std::string& url, LoadCompletion done)>;

    explicit WebView(const Rect& frame = {});
    ~WebView() override;
    static std::shared_ptr<WebView> create(const Rect& frame = {}) {
        return std::make_shared<WebView>(frame);
    }

    // The loader for http(s) pages of every web view; empty makes such loads fail.
    static void setNetworkLoader(NetworkLoader loader);

    // "file://" followed by the absolute path with the characters URLs do not allow
    // percent-encoded.
    static std::string fileURL(const std::string& path);

    // Starts loading the address, dropping a load under way (its result is never reported).
    // A "tel:" address goes to the application (Application::openTelephoneURL) and loads
    // nothing.
    void loadRequest(const std::string& url);
    void stopLoading();
    bool isLoading() const { return m_loading; }
    // The address of the current (or last) load, as given.
    const std::string& url() const { return m_url; }

    // When set, only files inside this directory are read (symbolic links resolved), and
    // nothing else is loaded: no other file, no network address. Empty: no limit.
    void setAllowedBaseDirectory(std::string directory) { m_baseDirectory = std::move(directory); }
    const std::string& allowedBaseDirectory() const { return m_baseDirectory; }

    // Held weakly. Any object that derives from WebViewDelegate.
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<WebViewDelegate>(delegate);
    }
    std::shared_ptr<WebViewDelegate> delegate() const { return m_delegate.lock(); }

    // The page shown (empty before the first finished load).
    const WebDocument& document() const { return m_document; }
    const std::string& title() const { return m_document.title; }

    // The scroller the page lies in.
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }

    void layoutSubviews() override;
    std::string className() const override { return "WebView"; }
    std::vector<std::string> texts() const override;
    bool isOwnPart(const View& subview) const override;
    void describeState(std::vector<std::string>& out) const override;

private:
    class PageView;

    // Reads a file address; the error says why it may not or cannot be read.
    core::Result<Response> readFile(const std::string& url) const;
    void startNetworkLoad(const std::string& url, std::uint64_t generation);
    void finish(std::uint64_t generation, core::Result<Response> result);

    std::string m_url;
    std::string m_baseDirectory;
    bool m_loading = false;
    // Counts loads, so that the result of a dropped one is recognised and ignored.
    std::uint64_t m_generation = 0;
    WebDocument m_document;
    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<PageView> m_page;
};

} // namespace ui
