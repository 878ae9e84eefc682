/*
 * Shows a web page or an HTML text below the navigation bar, with back/close buttons and a load
 * progress bar. For an https address, loadPageWithUrl first sends a preflight request and loads
 * the page only once the server answers. Each address load makes a new bridge, limited by
 * isBridgeOrigin to the configured servers, and registers the native handlers on it. When the
 * preflight cannot reach the server it posts kCanReload, which shows a failure picture; tapping
 * the picture calls reLoadView. reLoadView may rebuild the address with the current session id.
 * The destructor cancels transfers and timers and stops recording, playback and location updates.
 */
#include "apps/aboutWebPageViewController.h"

#include "apps/WebAddress.h"
#include "apps/WebPageProgressView.h"
#include "common/images/SessionAuthorization.h"
#include "common/requests/HttpManager.h"
#include "common/session/AppConfig.h"
#include "common/session/AppEntryURL.h"
#include "common/session/Notifications.h"
#include "common/session/UserData.h"
#include "common/session/Util.h"
#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/Config.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Text.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioRecorder.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"

namespace school {

using foundation::format;

namespace {

// Applies only to the https preflight request.
constexpr double kPageTimeoutSeconds = 20;
// Status bar and navigation bar.
constexpr double kTopOffset = 64;

// The web site's pages that are loaded again as they are, never with a session id.
bool isSitePage(const std::string& url) {
    // Matches are exact against the web server's address plus each path. The empty path stands for
    // the server address itself.
    const std::string site = AppConfig::webServer();
    for (const char* path :
         {"", "/phone/help/help.html", "/phone/fwxy/fwxy.html", "/loginProblem/problem.html"})
        if (url == site + path) return true;
    return false;
}

// The application package's folder as a base address: an HTML text's relative names (its
// pictures) resolve inside it.
std::string packageBaseURL() {
    // The trailing '/' makes relative names resolve inside the folder rather than beside it.
    return ui::WebView::fileURL(graphics::Image::resourceDirectory()) + "/";
}

// Of the device's files, a page may open the package's only.
bool isOpenableFile(const std::string& url) {
    // Any address that is not a file address may load. A file address must start with the package
    // folder, and the rest must contain no ".." and no '%', so no escaped characters at all.
    if (foundation::text::asciiLowercase(WebAddress::of(url).scheme) != "file") return true;
    const std::string base = packageBaseURL();
    if (url.rfind(base, 0) != 0) return false;
    const std::string rest = url.substr(base.size());
    return rest.find("..") == std::string::npos && rest.find('%') == std::string::npos;
}

bool sameOrigin(const std::string& url, const std::string& server) {
    // An empty server origin never matches. Any '@' in the address refuses it outright.
    const std::string origin = foundation::Config::originOf(server);
    return !origin.empty() && foundation::Config::originOf(url) == origin &&
           url.find('@') == std::string::npos;
}

} // namespace

aboutWebPageViewController::~aboutWebPageViewController() {
    // Observers are removed first, so no notification reaches the page while the rest is torn
    // down.
    foundation::NotificationCenter::defaultCenter().removeObserver(this);
    m_preflight.cancel();
    for (auto& transfer : m_transfers)
        transfer.cancel();
    if (m_timer) m_timer->invalidate();
    if (m_delayT) m_delayT->invalidate();
    if (m_backView) m_backView->removeFromSuperview();
    stopRecorder();
    stopPlayer();
    stopLocation();
}

// Serves both as the bridge's page filter and as reLoadView's condition for adding the session id.
// Only the web, open-platform and file servers qualify.
bool aboutWebPageViewController::isBridgeOrigin(const std::string& url) {
    const auto& config = AppConfig::current();
    return sameOrigin(url, config.webServer) || sameOrigin(url, config.openPlatform) ||
           sameOrigin(url, config.fileServer);
}

// The picture is chosen by screen size in points. For example, 320×480 gives "web_notreach_4.png",
// and any 375-wide screen gives "6". Other sizes give "", which leaves a plain white picture.
std::string aboutWebPageViewController::failurePictureName(double width, double height) {
    std::string part;
    if (width == 320 && height == 480)
        part = "4";
    else if (width == 320 && height == 568)
        part = "5";
    else if (width == 375)
        part = "6";
    else if (width == 414)
        part = "6+";
    else if (width == 768)
        part = "pad";
    return part.empty() ? std::string() : format("web_notreach_%@.png", part);
}

void aboutWebPageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    setAutomaticallyAdjustsScrollViewInsets(false);
    // The recording overlay is built here, so it exists before any startRecord.
    initRecord();
    navigationItem()->setHidesBackButton(true);
    m_menuList = foundation::Value::array({});
    m_actionList.clear();
    // The page lies below the navigation bar, which it would otherwise run under.
    const ui::Rect bounds = view()->bounds();
    m_webView = ui::WebView::createBrowser({0, kTopOffset, bounds.width(), bounds.height() - kTopOffset});
    m_webView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    view()->addSubview(m_webView);

    auto self = sharedAs<aboutWebPageViewController>();
    m_progressProxy = std::make_shared<TQHWebViewProgress>();
    m_webView->setDelegate(m_progressProxy);
    m_progressProxy->setWebViewProxyDelegate(self);
    m_progressProxy->setProgressDelegate(self);

    const double barHeight = 44;
    // Built at the bar's usual 44-point height, then re-fitted to the real bar and added to it in
    // viewWillAppear.
    m_progressView = std::make_shared<WebPageProgressView>(ui::Rect{0, barHeight - 2, bounds.width(), 2});

    // Only an address gets a bridge (through loadPageWithUrl); HTML text has none.
    if (m_url.empty()) {
        // A notice's text: its relative names resolve in the package's folder; no bridge.
        m_webView->loadHTMLString(m_htmlStr, packageBaseURL());
    } else {
        loadPageWithUrl(m_url);
    }

    auto& center = foundation::NotificationCenter::defaultCenter();
    const void* sender = m_webView.get();
    std::weak_ptr<aboutWebPageViewController> weak = self;
    // Removing before adding keeps one observer per name. The sender filter is this page's web
    // view, which is the object startPreflight posts with.
    center.removeObserver(this, Notifications::kStopPlay);
    center.addObserver(
        self, Notifications::kStopPlay,
        [weak](const foundation::Notification&) {
            if (auto page = weak.lock()) page->stopPlay();
        },
        sender);
    center.removeObserver(this, Notifications::kCanReload);
    center.addObserver(
        self, Notifications::kCanReload,
        [weak](const foundation::Notification&) {
            if (auto page = weak.lock()) page->canReload();
        },
        sender);
}

void aboutWebPageViewController::loadPageWithUrl(const std::string& url) {
    const std::string scheme = WebAddress::of(url).scheme;
    core::Log::line(format("scheme = %@", scheme));
    // m_authenticated stays true after the first successful preflight, so later https loads go
    // straight to the web view.
    if (scheme == "https" && !m_authenticated) {
        startPreflight(url);
        initHandlAction();
        return;
    }
    m_webView->loadRequest(url);
    // Both paths make a new bridge, so every reload registers the handlers again.
    initHandlAction();
}

void aboutWebPageViewController::startPreflight(const std::string& url) {
    // The address is kept so that the preflight's answer can load it. Any preflight still pending
    // is cancelled first.
    m_failedRequest = url;
    m_preflight.cancel();
    net::HttpOptions options;
    options.timeout = core::seconds(kPageTimeoutSeconds);
    std::weak_ptr<aboutWebPageViewController> weak = sharedAs<aboutWebPageViewController>();
    // The certificate is checked like every request's, against the system's and the
    // configured authorities; any answer of the server then lets the page load.
    m_preflight = HttpManager::shared()->get(
        url,
        [weak](const net::HttpResponse& response) {
            auto self = weak.lock();
            if (!self) return;
            // Only a transport failure counts as unreachable; an HTTP error status still lets the
            // page load.
            if (response.failure == net::HttpFailure::Transport) {
                core::Log::line(format("Not trusting connection to host %@: %@",
                                       foundation::Config::originOf(self->m_failedRequest), response.error));
                // The page cannot be reached: the failure picture offers to try again.
                foundation::NotificationCenter::defaultCenter().post(Notifications::kCanReload, {}, {},
                                                                     self->m_webView.get());
                return;
            }
            core::Log::line(format("trusting connection to host %@",
                                   foundation::Config::originOf(self->m_failedRequest)));
            self->m_authenticated = true;
            self->m_webView->loadRequest(self->m_failedRequest);
        },
        options);
}

void aboutWebPageViewController::initHandlAction() {
    PageScriptBridge::enableLogging();
    // Replaces the previous bridge. The progress proxy is pointed at the new bridge, so page
    // messages reach it.
    m_javascriptBridge =
        PageScriptBridge::bridgeForWebView(m_webView, &aboutWebPageViewController::defaultHandler);
    m_javascriptBridge->setPageFilter(&aboutWebPageViewController::isBridgeOrigin);
    m_progressProxy->setWebBridgeDelegate(m_javascriptBridge);
    registerHandlers(*m_javascriptBridge);
}

void aboutWebPageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    auto nav = navigationController();
    if (nav) nav->setNavigationBarHidden(false, animated);
    navigationItem()->setHidesBackButton(true);

    // The left buttons are rebuilt on every appearance. Back steps through the page's history
    // before closing the screen.
    std::weak_ptr<aboutWebPageViewController> weak = sharedAs<aboutWebPageViewController>();
    auto buttons = std::make_shared<ui::View>(ui::Rect{0, 0, 100, 30});
    auto back = ui::Button::create(ui::ButtonType::Custom, {0, 4, 52, 22});
    back->setImage(graphics::Image::named("Web_back7.png"));
    back->setTag(kBackButtonTag);
    back->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->goback();
    });
    auto close = ui::Button::create(ui::ButtonType::Custom, {56, 0, 44, 30});
    close->setTitle("关闭");
    close->setTitleColor(ui::Color::white());
    close->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->goreturn();
    });
    buttons->addSubview(back);
    buttons->addSubview(close);
    navigationItem()->setLeftBarButtonItem(ui::BarButtonItem::withCustomView(buttons));

    if (nav && m_progressView) {
        auto bar = nav->navigationBar();
        m_progressView->setFrame({0, bar->bounds().height() - 2, bar->bounds().width(), 2});
        bar->addSubview(m_progressView);
    }
}

void aboutWebPageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    // Playback stops when the screen leaves. Location updates are handled in viewDidDisappear, and
    // recording is not touched.
    stopPlay();
    if (m_progressView) m_progressView->removeFromSuperview();
}

void aboutWebPageViewController::goback() {
    if (m_webView && m_webView->canGoBack())
        m_webView->goBack();
    else
        goreturn();
}

void aboutWebPageViewController::goreturn() {
    if (auto nav = navigationController()) nav->popViewController(true);
}

void aboutWebPageViewController::webViewProgress(TQHWebViewProgress&, float value) {
    if (m_progressView) m_progressView->setProgress(value, true);
    // The flag set by canReload shows the failure title on one progress report; it is cleared at
    // the end of every call.
    if (m_isFailed) {
        setTitle("加载失败");
    } else if (m_webView) {
        std::weak_ptr<aboutWebPageViewController> weak = sharedAs<aboutWebPageViewController>();
        // The title arrives asynchronously, and it is only set while the page is still alive.
        m_webView->evaluateJavaScript("document.title", [weak](core::Result<std::string> title) {
            auto self = weak.lock();
            // A failure announced meanwhile keeps its title.
            if (self && title && self->title() != "加载失败") self->setTitle(*title);
        });
    }
    m_isFailed = false;
}

bool aboutWebPageViewController::webViewShouldStartLoad(ui::WebView&, const ui::WebRequest& request) {
    if (isOpenableFile(request.url)) return true;
    core::Log::line(format("not a file of the package, not opened: %@", request.url));
    return false;
}

void aboutWebPageViewController::webViewDidStartLoad(ui::WebView&) {
    // Any new load removes the failure picture and clears the failure title.
    if (m_faileView) {
        m_faileView->removeFromSuperview();
        m_faileView.reset();
    }
    if (title() == "加载失败") setTitle("");
}

void aboutWebPageViewController::webViewDidFinishLoad(ui::WebView&) {}

void aboutWebPageViewController::webViewDidFailLoad(ui::WebView&, const core::Error& error) {
    // Only an existing failure picture is made visible. If canReload has not made one, only the
    // error is logged.
    if (m_faileView) m_faileView->setHidden(false);
    core::Log::line(format("失败了 %@", error.message));
}

// Reached through kCanReload when the preflight cannot reach the server.
void aboutWebPageViewController::canReload() {
    m_isFailed = true;
    setTitle("加载失败");
    // One picture per page: a new failure replaces the one shown.
    if (m_faileView) m_faileView->removeFromSuperview();
    const ui::Size screen = ui::Screen::main().size();
    // The picture covers the screen below the 64-point top and turns taps into reLoadView.
    auto picture = ui::ImageView::create({0, kTopOffset, screen.width, screen.height - kTopOffset});
    picture->setBackgroundColor(ui::Color::white());
    const std::string name = failurePictureName(screen.width, screen.height);
    if (!name.empty()) picture->setImage(graphics::Image::named(name));
    picture->setUserInteractionEnabled(true);
    picture->setTag(kFailurePictureTag);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    std::weak_ptr<aboutWebPageViewController> weak = sharedAs<aboutWebPageViewController>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->reLoadView();
    });
    picture->addGestureRecognizer(tap);
    view()->addSubview(picture);
    m_faileView = picture;
}

// HTML text is loaded again as it is, and site pages are reloaded unchanged. Other addresses whose
// base appears in appOpenUrlArr and lies on a bridge origin get the current session id. m_url
// itself is never rewritten, so each retry starts again from the original address.
void aboutWebPageViewController::reLoadView() {
    if (m_faileView) {
        m_faileView->removeFromSuperview();
        m_faileView.reset();
    }
    if (m_url.empty()) {
        m_webView->loadHTMLString(m_htmlStr, packageBaseURL());
        return;
    }
    if (isSitePage(m_url)) {
        loadPageWithUrl(m_url);
        return;
    }
    const std::string base = AppEntryURL::base(m_url);
    const foundation::Value& bases = Util::getCurrentUserInfo()->web().appOpenUrlArr;
    for (const auto& entry : bases.items()) {
        // The session id goes only to the service's own web applications.
        if (entry.stringValue() == base && isBridgeOrigin(base)) {
            // The session's id in place of the old one; the address's other parameters stay.
            const std::string url = AppEntryURL::make(m_url, Util::getCurrentUserInfo()->ssid());
            core::Log::line(format("url :%@", url));
            loadPageWithUrl(url);
            return;
        }
    }
    loadPageWithUrl(m_url);
}

} // namespace school
