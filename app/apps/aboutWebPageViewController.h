#pragma once

#include "apps/PageScriptBridge.h"
#include "apps/TQHWebViewProgress.h"
#include "platform/net/HttpTransport.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {
class ImageView;
class WebView;
} // namespace ui

namespace school {

class WebPageProgressView;

// The in-app web page: a page of the service (a web application, help, agreement, log-in
// problems) at an address, or an HTML text when there is no address. It shows the page's load
// progress under the navigation bar and its title in the bar, goes back through the page's
// history before it closes, shows a failure picture whose tap loads the page again, checks an
// https address's certificate before the page loads, and serves the script bridge with the
// native handlers on the service's own pages. Nothing loads before its view loads.
//
// An HTML text (a notice's) is shown without a base address and without the bridge.
class aboutWebPageViewController : public ui::ViewController,
                                   public ui::WebViewDelegate,
                                   public TQHWebViewProgressDelegate {
public:
    // Tags of the back button and of the failure picture.
    static constexpr int kBackButtonTag = 7103;
    static constexpr int kFailurePictureTag = 7104;

    static std::shared_ptr<aboutWebPageViewController> initWithUrl(std::optional<std::string> url) {
        auto page = std::make_shared<aboutWebPageViewController>();
        page->m_givenUrl = url;
        page->m_url = url.value_or(std::string());
        return page;
    }
    ~aboutWebPageViewController() override;

    // The address given, nothing for an HTML text.
    const std::optional<std::string>& url() const { return m_givenUrl; }
    // The page's text when there is no address; set before the page is pushed.
    void setHTMLStr(std::string html) { m_htmlStr = std::move(html); }
    const std::string& htmlStr() const { return m_htmlStr; }

    // The names of the native handlers, in the order they are registered on each bridge.
    static const std::vector<std::string>& handlerNames();
    // Whether the bridge serves a page at this address: the web site, the open platform and
    // the file server only.
    static bool isBridgeOrigin(const std::string& url);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The back button: back in the page's history, or close the page on its first page.
    void goback();
    // "关闭": closes the page.
    void goreturn();
    // A failure was announced: the failure picture over the page.
    void canReload();
    // A tap on the failure picture.
    void reLoadView();

    void webViewProgress(TQHWebViewProgress& progress, float value) override;
    bool webViewShouldStartLoad(ui::WebView& webView, const ui::WebRequest& request) override;
    void webViewDidStartLoad(ui::WebView& webView) override;
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const core::Error& error) override;

    const std::shared_ptr<ui::WebView>& webView() const { return m_webView; }
    const std::shared_ptr<PageScriptBridge>& javascriptBridge() const { return m_javascriptBridge; }
    const std::shared_ptr<TQHWebViewProgress>& progressProxy() const { return m_progressProxy; }
    const std::shared_ptr<WebPageProgressView>& progressView() const { return m_progressView; }
    const std::shared_ptr<ui::ImageView>& faileView() const { return m_faileView; }
    bool authenticated() const { return m_authenticated; }
    // The failure picture's name at this screen size; empty: no picture, a white view only.
    static std::string failurePictureName(double width, double height);

private:
    void loadPageWithUrl(const std::string& url);
    void startPreflight(const std::string& url);
    // Makes the bridge of the load just started and registers the native handlers on it.
    void initHandlAction();
    // The one place where the native handlers are registered (aboutWebPageViewController+Handlers.cpp).
    void registerHandlers(PageScriptBridge& bridge);
    static void defaultHandler(const foundation::Value& data,
                               const PageScriptBridge::ResponseCallback& respond);
    void stopPlay();

    std::optional<std::string> m_givenUrl;
    std::string m_url;
    std::string m_htmlStr;
    bool m_authenticated = false;
    std::string m_failedRequest;
    net::HttpTask m_preflight;
    std::shared_ptr<ui::WebView> m_webView;
    std::shared_ptr<TQHWebViewProgress> m_progressProxy;
    std::shared_ptr<WebPageProgressView> m_progressView;
    bool m_isFailed = false;
    std::shared_ptr<ui::ImageView> m_faileView;
    std::shared_ptr<PageScriptBridge> m_javascriptBridge;
};

} // namespace school
