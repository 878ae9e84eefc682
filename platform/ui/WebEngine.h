#pragma once

#include "platform/core/Result.h"
#include "platform/graphics/Geometry.h"

#include <functional>
#include <memory>
#include <string>

namespace graphics {
class Image;
}

namespace ui {

// How a navigation came about.
enum class WebNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

// A navigation the engine asks about before it happens: of the page itself (top level) or
// of a frame inside it.
struct WebRequest {
    std::string url;
    // The address of the page the navigation belongs to: the request's own for a top-level
    // navigation, the page's for a frame's.
    std::string mainDocumentURL;
    WebNavigationType navigationType = WebNavigationType::Other;
    bool topLevel() const { return url == mainDocumentURL; }
};

// What an engine tells its web view, always on the main loop.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    // false refuses the navigation: nothing is loaded and no load event follows.
    virtual bool engineShouldStartLoad(const WebRequest& request) = 0;
    virtual void engineDidStartLoad() = 0;
    virtual void engineDidFinishLoad() = 0;
    virtual void engineDidFailLoad(const core::Error& error) = 0;
    // What the page shows has changed (its script changed the document, an image arrived);
    // several changes of a moment come as one call.
    virtual void engineDidChangePicture() {}
    // The browser engine this one waited for could not start after all (WebEngineLauncher):
    // nothing asked of it will be done, and the view shows its pages without it.
    virtual void engineDidNotStart() {}
};

// A browser engine behind one web view: real HTML, CSS and script. The program installs the
// engine it has (WebView::setEngineFactory); unit tests use FakeWebEngine. Every operation is
// called on the main loop, and every answer comes back there on a later turn.
class WebEngine {
public:
    using ScriptCompletion = std::function<void(core::Result<std::string>)>;
    using SnapshotCompletion = std::function<void(std::shared_ptr<graphics::Image>)>;

    virtual ~WebEngine() = default;

    // Held, not owned; the web view sets it once and outlives its engine.
    virtual void setClient(WebEngineClient* client) = 0;

    virtual void loadURL(const std::string& url) = 0;
    // Shows html as the page, resolving relative addresses against baseURL (empty: none).
    virtual void loadHTML(const std::string& html, const std::string& baseURL) = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual void goBack() = 0;
    // The address of the page shown or being loaded; empty before the first load.
    virtual std::string mainDocumentURL() const = 0;

    // Runs script in the page. The result is the text form of the script's value (an
    // undefined or null value gives the empty text); a script that throws, or a page that is
    // gone, gives an error. Completions come in the order the scripts were given.
    virtual void evaluate(const std::string& script, ScriptCompletion done) = 0;

    // The size of the page's viewport, in points.
    virtual void setSize(graphics::Size size) = 0;
    // A picture of the visible part of the page; null when there is none.
    virtual void snapshot(SnapshotCompletion done) = 0;

    // What a person does to the page: a tap at a point of the viewport, a drag that scrolls
    // it, text typed into the focused field.
    virtual void tap(graphics::Point point) = 0;
    virtual void scroll(double dx, double dy) = 0;
    virtual void typeText(const std::string& text) = 0;

    // Whether the browser engine behind it is still starting (WebEngineLauncher): what it is
    // asked meanwhile is kept for it, and no page is shown yet.
    virtual bool isStarting() const { return false; }
};

using WebEngineFactory = std::function<std::unique_ptr<WebEngine>()>;

} // namespace ui
