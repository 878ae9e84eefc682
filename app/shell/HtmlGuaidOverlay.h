#pragma once

#include "platform/foundation/DateFormat.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Geometry.h"
#include "platform/ui/WebView.h"

#include <functional>
#include <memory>
#include <string>

namespace core {
class Timer;
}
namespace ui {
class Button;
class ImageView;
class View;
} // namespace ui

namespace school {

// The guide page over the log-in screen at start: picks the page whose period holds the
// current time, shows it full-screen in a web view (behind a cover picture until it has
// loaded), then a skip button with a countdown of the page's "showTime" seconds. The page
// ends at 0 or on a tap of the skip button and tells its owner, which pushes the main tab
// bar when the log-in has completed meanwhile.
//
// The page is shown without the native bridge and may read nothing outside its own folder.
//
// Use from the log-in screen:
//   viewDidLoad:     m_guide = HtmlGuaidOverlay::create(); m_guide->selectHtmlInfo();
//                    ... build the screen's views ...
//                    m_guide->htmlGuaidPath(view(), [weak] { if (isPush) push the main tab bar; });
//   log-in complete: isPush = true; if (m_guide->isHtmlEnd()) push the main tab bar.
class HtmlGuaidOverlay : public ui::WebViewDelegate, public std::enable_shared_from_this<HtmlGuaidOverlay> {
public:
    using Value = foundation::Value;

    static std::shared_ptr<HtmlGuaidOverlay> create() { return std::make_shared<HtmlGuaidOverlay>(); }
    ~HtmlGuaidOverlay() override;

    // Reads the rows of the guide-page database (no fetch).
    void selectHtmlInfo();
    // Chooses the page to show over host and shows it; onEnd runs once, when a page that was
    // shown ends. With no page due, isHtmlEnd() is true at once and onEnd never runs.
    void htmlGuaidPath(const std::shared_ptr<ui::View>& host, std::function<void()> onEnd);
    // Puts the web view with the chosen page and the cover picture on top of the host.
    void showAnimationHtml();
    // The skip button's action: ends the page.
    void htmlSkipAction();

    // start <= date <= end.
    static bool dateIsBetweenDate(foundation::Date date, foundation::Date start, foundation::Date end);
    // The cover picture for a screen size ("h5_bg_4s" for 320 x 480 ...); empty for others.
    static std::string coverImageName(graphics::Size screen);

    // No page is showing: none was due, or it has ended.
    bool isHtmlEnd() const { return m_isHtmlEnd; }
    const Value& HtmlInfoArr() const { return m_HtmlInfoArr; }
    const std::string& lastPath() const { return m_lastPath; }
    int secondsRemain() const { return m_secondsRemain; }
    const std::shared_ptr<ui::WebView>& webViewOfHtml() const { return m_webViewOfHtml; }
    const std::shared_ptr<ui::ImageView>& imgViewHtmlBg() const { return m_imgViewHtmlBg; }
    const std::shared_ptr<ui::Button>& btnOfHtmlSkip() const { return m_btnOfHtmlSkip; }
    const std::shared_ptr<core::Timer>& htmlTimer() const { return m_htmlTimer; }

    // Web view delegate: the skip button and the countdown once the page has loaded; a page
    // that cannot be loaded ends at once, so that it never holds the log-in back.
    void webViewDidFinishLoad(ui::WebView& webView) override;
    void webViewDidFailLoad(ui::WebView& webView, const core::Error& error) override;

private:
    void startHtmlTimer();
    void calcHtmlRemainTime();
    void endPage();
    void setSkipTitle();

    std::weak_ptr<ui::View> m_host;
    std::function<void()> m_onEnd;
    Value m_HtmlInfoArr = Value::array({});
    std::string m_lastPath;
    std::string m_pageDirectory;
    std::shared_ptr<ui::WebView> m_webViewOfHtml;
    std::shared_ptr<ui::ImageView> m_imgViewHtmlBg;
    std::shared_ptr<ui::Button> m_btnOfHtmlSkip;
    Value m_NumSeconds;
    int m_secondsRemain = 0;
    std::shared_ptr<core::Timer> m_htmlTimer;
    bool m_isHtmlEnd = false;
};

} // namespace school
