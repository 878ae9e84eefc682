/*
 * Shows a web page either through an installed WebEngine or, without one, as a WebDocument parsed
 * from the page and drawn as title and text on a white sheet inside a scroller. Document-mode
 * loads run on later turns of the run loop and are numbered by m_generation, so a newer load or a
 * stop makes the callbacks of older ones do nothing. File addresses are read from disk, limited to
 * m_baseDirectory when it is set; http and https go through the shared network loader; any other
 * address fails. With an engine, calls are passed on, and the engine's client callbacks update
 * m_loading and m_url and start a reading of picture, title and text that is shown all at once.
 * When a waiting engine reports it could not start, the view drops it and loads what it was last
 * given as a document.
 */
#include "platform/ui/WebView.h"

#include "platform/core/RunLoop.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Json.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScrollView.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <utility>

namespace ui {

namespace {

// Space on every side of the sheet; layoutText takes it off the width twice.
constexpr double kWebMargin = 8;
constexpr double kTitleGap = 8;
const graphics::Font kTitleFont = graphics::Font::boldSystemFont(20);
const graphics::Font kTextFont = graphics::Font::systemFont(16);

// One loader for all views, replaced by setNetworkLoader; while it is empty, http and https loads
// fail with WebLoadError::Network.
WebView::NetworkLoader& networkLoader() {
    static WebView::NetworkLoader loader;
    return loader;
}

// Shared by all views; createBrowser calls it once per view it makes.
WebEngineFactory& engineFactory() {
    static WebEngineFactory factory;
    return factory;
}

// The scripts a document view answers, from its document and its load.
constexpr std::string_view kTitleScript = "document.title";
// A document view answers these exact texts from m_document and m_loading, so the two modes give
// the same answers to them.
constexpr std::string_view kTextScript = "document.body.innerText";
constexpr std::string_view kReadyStateScript = "document.readyState";

// Whether text starts with the lower-case prefix, in any case.
bool startsWith(const std::string& text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != prefix[i]) return false;
    }
    return true;
}

// -1 marks a character that is no hex digit, which makes filePath reject the address.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of a "file://" address, percent-decoded; nothing when it names no local path.
std::optional<std::string> filePath(const std::string& url) {
    std::string rest = url.substr(7);
    if (startsWith(rest, "localhost/")) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/') return std::nullopt;
    // Query and fragment are no part of the path.
    const auto cut = rest.find_first_of("?#");
    if (cut != std::string::npos) rest.resize(cut);
    std::string path;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // A "%" needs two characters after it: "/a%4" is refused.
            if (i + 2 >= rest.size()) return std::nullopt;
            const int hi = hexValue(rest[i + 1]), lo = hexValue(rest[i + 2]);
            // "%20" decodes to 2*16+0 = 32, a space; "%00" is refused so the path never holds a
            // NUL.
            if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
            path += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

core::Error loadError(WebLoadError code, std::string message) {
    return core::makeError(std::move(message), static_cast<int>(code));
}

// Whether path lies inside directory, after both are made absolute with "..", "." and
// symbolic links resolved (those of the path as far as it exists).
bool isInside(const std::string& path, const std::string& directory) {
    namespace fs = std::filesystem;
    // The error-code overloads report failure instead of throwing; a missing directory or an
    // unresolvable path means not inside.
    std::error_code ec;
    const fs::path base = fs::canonical(directory, ec);
    if (ec) return false;
    const fs::path target = fs::weakly_canonical(path, ec);
    if (ec) return false;
    const fs::path rel = target.lexically_relative(base);
    // rel is "." for the directory itself and empty when there is no relative path;
    // "/srv/site/../x" resolves to "/srv/x", giving "../x", so it is outside "/srv/site".
    return !rel.empty() && *rel.begin() != ".." && rel != ".";
}

graphics::TextLayoutResult layoutText(const std::string& text, const graphics::Font& font, double width) {
    graphics::TextLayoutOptions options;
    // At least 1, so a view narrower than both margins still lays out, one narrow column.
    options.maxWidth = std::max(width - 2 * kWebMargin, 1.0);
    return graphics::TextLayout::layout(text, font, options);
}

} // namespace

// The sheet the page is drawn on, inside the scroller: white, with the title above the text.
class WebView::PageView : public View {
public:
    // Copies only; the caller must lay out again, as the height depends on the text.
    void setDocument(const WebDocument& document) {
        m_title = document.title;
        m_text = document.text;
    }
    // The height the page needs at a width.
    double heightForWidth(double width) const {
        // Margin, title height and gap, text height, margin; an empty title or text adds nothing,
        // so an empty page is 16 points tall.
        double h = kWebMargin;
        if (!m_title.empty()) h += layoutText(m_title, kTitleFont, width).size.height + kTitleGap;
        if (!m_text.empty()) h += layoutText(m_text, kTextFont, width).size.height;
        return h + kWebMargin;
    }
    // Lays out again with the same font and width as heightForWidth, so drawing fits the height
    // the frame was given.
    void draw(graphics::Painter& painter) const override {
        const Rect b = bounds();
        painter.fillRect(b, Color::white());
        double y = kWebMargin;
        if (!m_title.empty()) {
            const auto title = layoutText(m_title, kTitleFont, b.width());
            painter.drawText(title, {kWebMargin, y});
            y += title.size.height + kTitleGap;
        }
        if (!m_text.empty()) painter.drawText(layoutText(m_text, kTextFont, b.width()), {kWebMargin, y});
    }
    std::string className() const override { return "WebPage"; }

private:
    std::string m_title;
    std::string m_text;
};

WebView::WebView(const Rect& frame) : View(frame) {
    m_scrollView = std::make_shared<ScrollView>(bounds());
    m_page = std::make_shared<PageView>();
    // The sheet takes no touches; they go to the scroller.
    m_page->setUserInteractionEnabled(false);
    m_scrollView->addSubview(m_page);
    addSubview(m_scrollView);
}

WebView::~WebView() {
    // The engine may still answer while it goes; nothing of this view is told any more.
    if (m_engine) m_engine->setClient(nullptr);
}

void WebView::setNetworkLoader(NetworkLoader loader) {
    networkLoader() = std::move(loader);
}

void WebView::setEngineFactory(WebEngineFactory factory) {
    engineFactory() = std::move(factory);
}

bool WebView::hasEngineFactory() {
    return static_cast<bool>(engineFactory());
}

// Falls back to a document view when no factory is set or it gives no engine, as a launcher's
// factory does after a failed start.
std::shared_ptr<WebView> WebView::createBrowser(const Rect& frame) {
    if (!engineFactory()) return create(frame);
    auto engine = engineFactory()();
    if (!engine) return create(frame);
    return createWithEngine(std::move(engine), frame);
}

std::shared_ptr<WebView> WebView::createWithEngine(std::unique_ptr<WebEngine> engine, const Rect& frame) {
    auto view = std::make_shared<WebView>(frame);
    view->m_engine = std::move(engine);
    // The client is set before the size, so any answer to setSize already reaches this view;
    // engine must not be null.
    view->m_engine->setClient(view.get());
    view->m_engine->setSize(frame.size);
    // The engine's picture is the page: the document sheet stays out of the way and touches
    // reach this view.
    view->m_scrollView->setHidden(true);
    return view;
}

std::string WebView::fileURL(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("/-._~!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            // High nibble first, then low: byte 0xC3 gives "%C3".
            url += kHex[c >> 4];
            url += kHex[c & 0xF];
        }
    }
    return url;
}

void WebView::loadRequest(const std::string& url) {
    // A telephone address is no page: the system offers the call and the view stays as it is.
    if (startsWith(url, "tel:")) {
        Application::shared().openTelephoneURL(url);
        return;
    }
    if (m_engine) {
        m_url = url;
        // Forgetting the HTML makes engineDidNotStart reload by address, the latest thing asked
        // for.
        m_html.reset();
        m_engine->loadURL(url);
        return;
    }
    // Every pending step of an earlier load compares its number with m_generation and stops once
    // this one is newer.
    const std::uint64_t generation = ++m_generation;
    m_url = url;
    m_loading = true;
    // Held weakly so a view destroyed before the posted turn is not touched.
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    auto& loop = core::RunLoop::current();
    loop.post([weak, generation, &loop] {
        auto self = weak.lock();
        if (!self || generation != self->m_generation) return;
        // A refused load only clears m_loading: neither finish nor failure is told.
        if (auto d = self->delegate(); d && !d->webViewShouldStartLoad(*self, {self->m_url, self->m_url})) {
            self->m_loading = false;
            return;
        }
        // The delegate may call loadRequest, loadHTMLString or stopLoading from its callback,
        // which bumps m_generation.
        if (generation != self->m_generation) return; // the delegate loaded something else
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
        if (generation != self->m_generation) return; // the delegate loaded something else
        const std::string url = self->m_url;
        if (startsWith(url, "file://")) {
            // A further turn, so webViewDidStartLoad is always told before the file's result;
            // readFile reads m_url then, and finish drops it if a newer load began meanwhile.
            loop.post([weak, generation] {
                if (auto self = weak.lock()) self->finish(generation, self->readFile(self->m_url));
            });
        } else if (startsWith(url, "http://") || startsWith(url, "https://")) {
            // With a base directory set, only files under it may load; network addresses fail at
            // once.
            if (!self->m_baseDirectory.empty())
                self->finish(generation,
                             loadError(WebLoadError::Outside,
                                       "only files of " + self->m_baseDirectory + " may be loaded"));
            else
                self->startNetworkLoad(url, generation);
        } else {
            self->finish(generation, loadError(WebLoadError::Unsupported, "unsupported address: " + url));
        }
    });
}

void WebView::loadHTMLString(const std::string& html, const std::string& baseURL) {
    // The base address becomes the view's address in both modes, and engineDidNotStart reloads
    // from it.
    m_url = baseURL;
    if (m_engine) {
        // Kept so engineDidNotStart can show this HTML again as a document.
        m_html = html;
        m_engine->loadHTML(html, baseURL);
        return;
    }
    const std::uint64_t generation = ++m_generation;
    m_loading = true;
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    core::RunLoop::current().post([weak, generation, html] {
        auto self = weak.lock();
        if (!self || generation != self->m_generation) return;
        // No decision is asked for an HTML text, only its start told.
        if (auto d = self->delegate()) d->webViewDidStartLoad(*self);
        self->finish(generation, Response{html, self->m_url});
    });
}

void WebView::stopLoading() {
    if (m_engine) {
        m_engine->stopLoading();
        return;
    }
    // Makes any pending step of the load do nothing; the delegate hears neither failure nor
    // finish.
    ++m_generation;
    m_loading = false;
}

// A document view keeps no history, so there is nothing to go back to.
bool WebView::canGoBack() const {
    return m_engine && m_engine->canGoBack();
}

void WebView::goBack() {
    if (m_engine) m_engine->goBack();
}

std::string WebView::mainDocumentURL() const {
    return m_engine ? m_engine->mainDocumentURL() : m_url;
}

void WebView::evaluateJavaScript(const std::string& script, WebEngine::ScriptCompletion done) {
    if (m_engine) {
        m_engine->evaluate(script, std::move(done));
        return;
    }
    // Any script other than the three below gets this error; e.g. readyState gives "loading"
    // between loadRequest and finish, "complete" otherwise.
    core::Result<std::string> result = loadError(WebLoadError::Script, "a document view runs no script");
    if (script == kTitleScript) result = m_document.title;
    if (script == kTextScript) result = m_document.text;
    if (script == kReadyStateScript) result = std::string(m_loading ? "loading" : "complete");
    // Answered on a later turn, as an engine answers.
    core::RunLoop::current().post(
        [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); });
}

bool WebView::engineShouldStartLoad(const WebRequest& request) {
    auto d = delegate();
    // Without a delegate every navigation is allowed.
    return !d || d->webViewShouldStartLoad(*this, request);
}

void WebView::engineDidStartLoad() {
    m_loading = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

void WebView::engineDidFinishLoad() {
    m_loading = false;
    // The view's address follows the engine's once the page has loaded.
    m_url = m_engine->mainDocumentURL();
    // Starts a reading whose results come later; the delegate is told the load finished before
    // they arrive.
    refreshFromEngine();
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::engineDidFailLoad(const core::Error& error) {
    m_loading = false;
    refreshFromEngine();
    if (auto d = delegate()) d->webViewDidFailLoad(*this, error);
}

void WebView::engineDidChangePicture() {
    // Changes coming while a reading is out are folded into one more reading.
    refreshDocument();
}

void WebView::engineDidNotStart() {
    // A document view from now on, as views made after the failed start are; it shows the page
    // it was asked for. (The engine tells this from a posted call that touches it no more.)
    m_engine.reset();
    m_loading = false;
    m_refreshing = false;
    // Readings still out from the dropped engine no longer match m_refresh and are ignored.
    ++m_refresh;
    m_picture.reset();
    m_scrollView->setHidden(false);
    setNeedsLayout();
    // The kept HTML wins if the last load was HTML, otherwise the address is loaded again; with
    // neither the view stays empty.
    if (const auto html = std::exchange(m_html, std::nullopt))
        loadHTMLString(*html, m_url);
    else if (!m_url.empty())
        loadRequest(m_url);
}

void WebView::refreshDocument() {
    if (!m_engine) return;
    // At most one reading at a time; a request meanwhile only marks that another is needed once it
    // ends.
    if (m_refreshing) {
        m_refreshAgain = true;
        return;
    }
    refreshFromEngine();
}

void WebView::refreshFromEngine() {
    // A new number makes the answers of any earlier reading stale, so only the latest one is
    // shown.
    const std::uint64_t refresh = ++m_refresh;
    m_refreshing = true;
    m_refreshAgain = false;
    // The picture, the title and the text are asked for at once (each waited for in turn, the
    // texts came a snapshot's time later, behind whatever else the page was given meanwhile)
    // and shown together: once the text shows, so does the page it came from.
    struct Reading {
        std::shared_ptr<graphics::Image> picture;
        std::optional<std::string> title;
        std::optional<std::string> text;
        // One count for each of the three answers; the third to arrive shows them together.
        int missing = 3;
    };
    auto reading = std::make_shared<Reading>();
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    auto arrived = [weak, refresh, reading] {
        auto self = weak.lock();
        // A stale reading returns before counting down, so it never overwrites newer results.
        if (!self || refresh != self->m_refresh || --reading->missing > 0) return;
        self->m_picture = std::move(reading->picture);
        // A script that failed shows as an empty title or text.
        self->m_document.title = reading->title.value_or(std::string());
        self->m_document.text = reading->text.value_or(std::string());
        self->m_refreshing = false;
        ++self->m_readingsDone;
        self->setNeedsDisplay();
        // A change asked for while this reading was out starts exactly one more.
        if (self->m_refreshAgain) self->refreshFromEngine();
    };
    m_engine->snapshot([reading, arrived](std::shared_ptr<graphics::Image> picture) {
        reading->picture = std::move(picture);
        arrived();
    });
    m_engine->evaluate(std::string(kTitleScript), [reading, arrived](core::Result<std::string> title) {
        if (title) reading->title = std::move(title).value();
        arrived();
    });
    m_engine->evaluate(std::string(kTextScript), [reading, arrived](core::Result<std::string> text) {
        if (text) reading->text = std::move(text).value();
        arrived();
    });
}

void WebView::draw(graphics::Painter& painter) const {
    View::draw(painter);
    // A document view draws through its scroller and sheet; only an engine view paints its picture
    // here.
    if (!m_engine) return;
    const Rect b = bounds();
    painter.fillRect(b, Color::white());
    // The snapshot is stretched to the bounds; with no picture yet the view is white.
    if (m_picture) painter.drawImage(*m_picture, b);
}

void WebView::touchesBegan(const Touches& touches) {
    // In document mode, and for empty touch sets, the base view handles touches.
    if (!m_engine || touches.empty()) return View::touchesBegan(touches);
    m_touchStart = m_touchLast = touches.front().locationInView(this);
    m_dragged = false;
}

void WebView::touchesMoved(const Touches& touches) {
    if (!m_engine || touches.empty()) return View::touchesMoved(touches);
    const Point at = touches.front().locationInView(this);
    // Distance is |dx|+|dy| against 8: a move of (5,2) is still a tap, (5,4) becomes a drag, and a
    // drag stays one until the touch ends.
    if (!m_dragged && std::abs(at.x - m_touchStart.x) + std::abs(at.y - m_touchStart.y) < 8) return;
    m_dragged = true;
    // The page moves with the finger: a drag upwards scrolls down.
    m_engine->scroll(m_touchLast.x - at.x, m_touchLast.y - at.y);
    m_touchLast = at;
}

void WebView::touchesEnded(const Touches& touches) {
    if (!m_engine || touches.empty()) return View::touchesEnded(touches);
    // A tap is given only at the end, at the last position, and only if no drag began; either way
    // the picture is read again.
    if (!m_dragged) m_engine->tap(touches.front().locationInView(this));
    refreshFromEngine();
}

void WebView::typeText(const std::string& text) {
    if (!m_engine) return;
    m_engine->typeText(text);
    refreshFromEngine();
}

void WebView::tapText(const std::string& text, std::function<void(bool tapped)> done) {
    // No engine, no script to find the text: the answer is false, on a later turn.
    if (!m_engine) {
        core::RunLoop::current().post([done = std::move(done)] { done(false); });
        return;
    }
    // The element that shows the text and holds no other that does (the link, not the
    // paragraph around it); links and buttons first.
    static constexpr std::string_view kTapText =
        "(function(t){function shown(e){return ((e.tagName=='INPUT'?e.value:e.innerText)||'')"
        ".replace(/\\s+/g,' ').trim();}"
        "function innermost(list){for(var i=0;i<list.length;i++){var e=list[i],inner=true;"
        "for(var j=0;j<list.length;j++)if(j!=i&&e.contains(list[j]))inner=false;if(inner)return e;}"
        "return null;}"
        "function matching(selector){return Array.prototype.filter.call("
        "document.querySelectorAll(selector),function(e){return shown(e)==t;});}"
        "var e=innermost(matching('a,button,input,label,summary,[onclick],[role=button]'))||"
        "innermost(matching('body *'));if(!e)return 'missing';"
        "e.scrollIntoView({block:'center'});var r=e.getBoundingClientRect();"
        "var o={bubbles:true,cancelable:true,clientX:r.left+r.width/2,clientY:r.top+r.height/2,"
        "view:window};e.dispatchEvent(new MouseEvent('mousedown',o));if(e.focus)e.focus();"
        "e.dispatchEvent(new MouseEvent('mouseup',o));e.click();return 'tapped';})";
    // A JSON text is a script's string literal too.
    const std::string literal = foundation::json::write(foundation::Value(text)).valueOr("\"\"");
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    m_engine->evaluate(std::string(kTapText) + "(" + literal + ");",
                       [weak, done = std::move(done)](core::Result<std::string> result) {
                           // Only the script's "tapped" counts; "missing" or a script error gives
                           // false.
                           const bool tapped = result && *result == "tapped";
                           // The picture is read again only when something was tapped.
                           if (auto self = weak.lock(); self && tapped) self->refreshDocument();
                           done(tapped);
                       });
}

// Checked in order: address form, base directory, directory, then reading; each failure carries
// its own WebLoadError code.
core::Result<WebView::Response> WebView::readFile(const std::string& url) const {
    const auto path = filePath(url);
    if (!path) return loadError(WebLoadError::Unsupported, "not a local file address: " + url);
    if (!m_baseDirectory.empty() && !isInside(*path, m_baseDirectory))
        return loadError(WebLoadError::Outside, *path + " is outside " + m_baseDirectory);
    if (foundation::FileManager::isDirectory(*path))
        return loadError(WebLoadError::Unreadable, *path + " is a directory");
    auto text = foundation::FileManager::readTextFile(*path);
    if (!text) return loadError(WebLoadError::Unreadable, text.error().message);
    return Response{std::move(text.value()), url};
}

// The loader may answer on any later turn; finish drops answers of loads that have been replaced
// or stopped.
void WebView::startNetworkLoad(const std::string& url, std::uint64_t generation) {
    const auto& loader = networkLoader();
    if (!loader) {
        finish(generation, loadError(WebLoadError::Network, "no network loader for " + url));
        return;
    }
    std::weak_ptr<WebView> weak = std::static_pointer_cast<WebView>(shared());
    loader(url, [weak, generation](core::Result<Response> result) {
        auto self = weak.lock();
        if (!self) return;
        if (!result) {
            // Loader errors keep their message but are reported under WebLoadError::Network.
            self->finish(generation, loadError(WebLoadError::Network, result.error().message));
            return;
        }
        self->finish(generation, std::move(result));
    });
}

void WebView::finish(std::uint64_t generation, core::Result<Response> result) {
    // A replaced or stopped load ends quietly here.
    if (generation != m_generation) return;
    m_loading = false;
    if (!result) {
        // On failure the previous document stays shown.
        if (auto d = delegate()) d->webViewDidFailLoad(*this, result.error());
        return;
    }
    m_document = WebDocument::parse(result->body);
    m_page->setDocument(m_document);
    // The sheet's height depends on the new text.
    setNeedsLayout();
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::layoutSubviews() {
    const Rect b = bounds();
    // The engine's viewport follows the view's size.
    if (m_engine) m_engine->setSize(b.size);
    m_scrollView->setFrame({0, 0, b.width(), b.height()});
    // The sheet is at least as tall as the view, so white fills it; a taller text makes the
    // scroller scroll.
    const double height = std::max(m_page->heightForWidth(b.width()), b.height());
    m_page->setFrame({0, 0, b.width(), height});
    m_scrollView->setContentSize({b.width(), height});
}

// The title, then each line of the text: "a\n\nb" gives "a", "", "b"; a final line without a
// newline is kept by the std::min on npos.
std::vector<std::string> WebView::texts() const {
    std::vector<std::string> out;
    if (!m_document.title.empty()) out.push_back(m_document.title);
    std::size_t start = 0;
    const std::string& text = m_document.text;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

bool WebView::isOwnPart(const View& subview) const {
    // The scroller is the view's own, not a subview added from outside.
    return &subview == m_scrollView.get();
}

void WebView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // "starting" while the engine waits for its browser engine, then "loading" while a load is
    // under way.
    if (isEngineStarting()) out.push_back("starting");
    if (m_loading) out.push_back("loading");
}

} // namespace ui
