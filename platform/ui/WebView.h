#pragma once

#include "platform/core/Result.h"
#include "platform/ui/View.h"
#include "platform/ui/WebDocument.h"
#include "platform/ui/WebEngine.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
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
    Cancelled = 5,   // stopped, or replaced by another load, before it ended
    Script = 6,      // the page has no script engine, or the script failed
};

// What a web view tells about its loads. Every call has a default that does nothing.
class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Asked before each navigation of the page or of a frame in it; false refuses it.
    virtual bool webViewShouldStartLoad(WebView& /*webView*/, const WebRequest& /*request*/) { return true; }
    virtual void webViewDidStartLoad(WebView& /*webView*/) {}
    virtual void webViewDidFinishLoad(WebView& /*webView*/) {}
    virtual void webViewDidFailLoad(WebView& /*webView*/, const core::Error& /*error*/) {}
};

// A web view in one of two kinds.
//
// A browser view (createBrowser, where the program has installed an engine) shows the page
// through a real engine: script runs, the page is drawn from the engine's pictures, taps and
// typed text reach it, and its document is the page's title and body text as the engine
// reads them after each finished load.
//
// A document view (create, or createBrowser without an engine) loads a page from a file or
// an http(s) address into a small document (title and body text) and draws it as a white
// sheet with its title and text. File pages are read here; http(s) pages go through the
// network loader that the program installs once (setNetworkLoader), so that the view layer
// needs no network library. Scripts only read the title ("document.title"), the text
// ("document.body.innerText") and the state of the load ("document.readyState").
//
// Either way, loads report to the delegate on later turns of the run loop, never inside
// loadRequest().
class WebView : public View, private WebEngineClient {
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
    // A browser view when an engine is installed, else a document view.
    static std::shared_ptr<WebView> createBrowser(const Rect& frame = {});
    // A browser view on this engine (tests give a fake one).
    static std::shared_ptr<WebView> createWithEngine(std::unique_ptr<WebEngine> engine,
                                                     const Rect& frame = {});

    // The engine of every browser view made from now on; empty: document views only.
    static void setEngineFactory(WebEngineFactory factory);
    static bool hasEngineFactory();

    // The loader for http(s) pages of every web view; empty makes such loads fail.
    static void setNetworkLoader(NetworkLoader loader);

    // "file://" followed by the absolute path with the characters URLs do not allow
    // percent-encoded.
    static std::string fileURL(const std::string& path);

    // Starts loading the address, dropping a load under way (its result is never reported).
    // A "tel:" address goes to the application (Application::openTelephoneURL) and loads
    // nothing.
    void loadRequest(const std::string& url);
    // Shows html as the page; relative addresses resolve against baseURL (empty: none).
    void loadHTMLString(const std::string& html, const std::string& baseURL);
    void stopLoading();
    bool canGoBack() const;
    void goBack();
    // Runs script in the page; done gets the text form of its value, on a later turn.
    void evaluateJavaScript(const std::string& script, WebEngine::ScriptCompletion done);
    // The address of the page shown (or being loaded).
    std::string mainDocumentURL() const;
    bool isBrowser() const { return m_engine != nullptr; }
    // A browser view whose engine is still starting (WebEngineLauncher): it shows no page yet,
    // and what it is asked is kept for the engine.
    bool isEngineStarting() const { return m_engine && m_engine->isStarting(); }
    WebEngine* engine() const { return m_engine.get(); }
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

    // A browser view's last picture of its page (at the engine's scale); null before one.
    const std::shared_ptr<graphics::Image>& picture() const { return m_picture; }

    // The scroller the page lies in.
    const std::shared_ptr<ScrollView>& scrollView() const { return m_scrollView; }

    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;
    void touchesBegan(const Touches& touches) override;
    void touchesMoved(const Touches& touches) override;
    void touchesEnded(const Touches& touches) override;
    // Typed text goes to the page's focused field (browser views).
    void typeText(const std::string& text);
    // Taps the link, button or other element of the page that shows exactly this text (the
    // first one, scrolled into view), as a finger would; done hears whether there was one.
    // A document view has none.
    void tapText(const std::string& text, std::function<void(bool tapped)> done);
    // A browser view reads its page again (picture, title and text), as the page's script may
    // have changed it since the load; asked while a reading is under way, it reads again
    // after that one.
    void refreshDocument();
    bool isRefreshing() const { return m_refreshing; }
    // How many readings of the page have ended: a reading asked for now has ended once this
    // has grown by one, or by two while one was under way.
    std::uint64_t readingsDone() const { return m_readingsDone; }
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

    bool engineShouldStartLoad(const WebRequest& request) override;
    void engineDidStartLoad() override;
    void engineDidFinishLoad() override;
    void engineDidFailLoad(const core::Error& error) override;
    void engineDidChangePicture() override;
    void engineDidNotStart() override;
    // Takes a new picture of the page and reads its title and text again.
    void refreshFromEngine();

    std::string m_url;
    // The HTML text of the last load of a browser view, shown again as a document when its
    // engine does not start.
    std::optional<std::string> m_html;
    std::string m_baseDirectory;
    bool m_loading = false;
    // Counts loads, so that the result of a dropped one is recognised and ignored.
    std::uint64_t m_generation = 0;
    WebDocument m_document;
    std::weak_ptr<WebViewDelegate> m_delegate;
    std::shared_ptr<ScrollView> m_scrollView;
    std::shared_ptr<PageView> m_page;
    std::unique_ptr<WebEngine> m_engine;
    std::shared_ptr<graphics::Image> m_picture;
    // Counts refreshes, so that only the newest one's answers are kept.
    std::uint64_t m_refresh = 0;
    bool m_refreshing = false;
    // A change came while reading: read again when this reading ends.
    bool m_refreshAgain = false;
    std::uint64_t m_readingsDone = 0;
    Point m_touchStart;
    Point m_touchLast;
    bool m_dragged = false;
};

} // namespace ui
