/*
 * Shows at most one stored guide page over a host view and calls its owner back when the page
 * ends. selectHtmlInfo reads the rows, and htmlGuaidPath picks the page and calls
 * showAnimationHtml, which lays the web view and a cover picture over the host.
 * webViewDidFinishLoad removes the cover and adds the skip button, plus a one-second timer unless
 * the count is -1. endPage is reached from the skip button, from the count reaching 0 or from a
 * failed load; it tears the views down and runs onEnd once. m_isHtmlEnd is true whenever no page
 * is on screen.
 */
#include "shell/HtmlGuaidOverlay.h"

#include "platform/core/Log.h"
#include "platform/core/Timer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "shell/HtmlDatabase.h"

namespace school {

// Stops the repeating timer so it fires no more once the overlay is destroyed.
HtmlGuaidOverlay::~HtmlGuaidOverlay() {
    if (m_htmlTimer) m_htmlTimer->invalidate();
}

void HtmlGuaidOverlay::selectHtmlInfo() {
    m_HtmlInfoArr = HtmlDatabase::selectHtmlInfo();
}

bool HtmlGuaidOverlay::dateIsBetweenDate(foundation::Date date, foundation::Date start,
                                         foundation::Date end) {
    // Inclusive at both ends: a date equal to start or to end counts as inside.
    return !(date < start) && !(date > end);
}

std::string HtmlGuaidOverlay::coverImageName(graphics::Size screen) {
    // The 320-point widths are told apart by height; the other sizes go by width alone, so any
    // 375-wide screen gets "h5_bg_6".
    if (screen.width == 320 && screen.height == 480) return "h5_bg_4s";
    if (screen.width == 320 && screen.height == 568) return "h5_bg_5s";
    if (screen.width == 375) return "h5_bg_6";
    if (screen.width == 414) return "h5_bg_6p";
    if (screen.width == 768) return "h5_bg_pad";
    return {};
}

void HtmlGuaidOverlay::htmlGuaidPath(const std::shared_ptr<ui::View>& host, std::function<void()> onEnd) {
    // Host and callback are kept before any check. The host is held weakly, so the overlay does
    // not keep that view alive.
    m_host = host;
    m_onEnd = std::move(onEnd);
    const auto& rows = m_HtmlInfoArr.items();
    // Without rows the overlay ends before any view is made.
    if (rows.empty()) {
        m_isHtmlEnd = true;
        return;
    }
    // One page at a time: of the rows in their period, the last in table order whose page
    // is on disk (the one that would lie on top of the others).
    const auto now = foundation::currentDate();
    const Value* chosen = nullptr;
    int outside = 0;
    for (const Value& row : rows) {
        const auto start = foundation::parseDate(row["startTime"].stringValue(), HtmlDatabase::kTimeFormat);
        const auto end = foundation::parseDate(row["endTime"].stringValue(), HtmlDatabase::kTimeFormat);
        // A row whose start or end does not parse counts as outside its period.
        if (start && end && dateIsBetweenDate(now, *start, *end)) {
            const std::string fileName = row["fileName"].stringValue();
            // Rows in their period with a bad name or without index.html are passed over. A later
            // row that qualifies replaces chosen, so with rows A then B both due and on disk, B is
            // shown.
            if (!HtmlDatabase::isPageFileName(fileName)) continue;
            const std::string path = foundation::format("%@/index.html", HtmlDatabase::pagePath(fileName));
            if (foundation::FileManager::exists(path)) chosen = &row;
        } else {
            ++outside;
            // outside counts the rows out of their period, for this log line only.
            core::Log::line(foundation::format("loopTime -- %d", outside));
        }
    }
    if (!chosen) {
        m_isHtmlEnd = true;
        return;
    }
    m_pageDirectory = HtmlDatabase::pagePath((*chosen)["fileName"].stringValue());
    m_lastPath = foundation::format("%@/index.html", m_pageDirectory);
    // The countdown starts from showTime's integer value. For showTime 5 the button first reads
    // "跳过 5"; for -1 it shows no count and no timer runs.
    m_NumSeconds = (*chosen)["showTime"];
    m_secondsRemain = m_NumSeconds.intValue();
    showAnimationHtml();
}

void HtmlGuaidOverlay::showAnimationHtml() {
    auto host = m_host.lock();
    // Ends without onEnd when no page was chosen or the host is gone.
    if (m_lastPath.empty() || !host) {
        m_isHtmlEnd = true;
        return;
    }
    const ui::Rect frame = host->bounds();
    m_webViewOfHtml = ui::WebView::create(frame);
    m_webViewOfHtml->setDelegate(shared_from_this());
    // The page may read files only under its own folder.
    m_webViewOfHtml->setAllowedBaseDirectory(m_pageDirectory);
    m_webViewOfHtml->scrollView()->setBounces(false);
    m_webViewOfHtml->setOpaque(false);
    host->addSubview(m_webViewOfHtml);

    m_imgViewHtmlBg = ui::ImageView::create(frame);
    if (const std::string name = coverImageName(ui::Screen::main().size()); !name.empty())
        m_imgViewHtmlBg->setImage(graphics::Image::named(name));
    // Added after the web view, so the cover lies on top until the load finishes.
    host->addSubview(m_imgViewHtmlBg);

    // Loaded last, once the delegate is set, so the finish callback finds the cover to remove.
    m_webViewOfHtml->loadRequest(ui::WebView::fileURL(m_lastPath));
}

void HtmlGuaidOverlay::webViewDidFinishLoad(ui::WebView& webView) {
    auto host = m_host.lock();
    // Callbacks from any other web view, or after the host is gone, are ignored.
    if (!host || &webView != m_webViewOfHtml.get()) return;
    // A page may report more than one finished load; it still gets one button.
    if (!m_btnOfHtmlSkip) {
        const double width = ui::Screen::main().size().width;
        // Top right, 45 points wide, with its right edge 20 points from the screen's: x = 310 on a
        // 375-point screen.
        m_btnOfHtmlSkip = ui::Button::create(ui::ButtonType::Custom, {width - 65, 30, 45, 23});
        m_btnOfHtmlSkip->setClipsToBounds(true);
        m_btnOfHtmlSkip->setCornerRadius(3);
        m_btnOfHtmlSkip->titleLabel()->setFont(graphics::Font::systemFont(12));
        m_btnOfHtmlSkip->setBackgroundColor(ui::Color::rgb(135, 135, 135, 0.5));
        m_btnOfHtmlSkip->addTarget(weak_from_this(), ui::ControlEvent::TouchUpInside,
                                   [this] { htmlSkipAction(); });
        host->addSubview(m_btnOfHtmlSkip);
        // The title is set before the first tick, so the full count shows.
        setSkipTitle();
        // For -1 no timer is started, and only the skip button ends the page.
        if (m_secondsRemain != -1) startHtmlTimer();
    }
    // The cover goes on the first finished load; later loads find it already gone.
    if (m_imgViewHtmlBg) {
        m_imgViewHtmlBg->removeFromSuperview();
        m_imgViewHtmlBg.reset();
    }
}

void HtmlGuaidOverlay::webViewDidFailLoad(ui::WebView& webView, const core::Error& error) {
    if (&webView != m_webViewOfHtml.get()) return;
    core::Log::line(foundation::format("Guide page not shown: %@", error.message));
    // Ending here runs onEnd, so the log-in goes on without the page.
    endPage();
}

void HtmlGuaidOverlay::setSkipTitle() {
    if (!m_btnOfHtmlSkip) return;
    // -1 gives the bare title; any other value gives the title with the count.
    m_btnOfHtmlSkip->setTitle(m_secondsRemain == -1 ? std::string("跳过")
                                                    : foundation::format("跳过 %d", m_secondsRemain));
}

void HtmlGuaidOverlay::startHtmlTimer() {
    // Any earlier timer is stopped first, so only one timer ticks at a time.
    if (m_htmlTimer) {
        m_htmlTimer->invalidate();
        m_htmlTimer.reset();
    }
    std::weak_ptr<HtmlGuaidOverlay> weak = weak_from_this();
    // Repeats every second. The weak capture keeps a tick from holding the overlay alive.
    m_htmlTimer = core::Timer::scheduled(core::seconds(1.0), true, weak, [weak](core::Timer&) {
        if (auto self = weak.lock()) self->calcHtmlRemainTime();
    });
}

void HtmlGuaidOverlay::calcHtmlRemainTime() {
    // Decrements before testing: from 5 the ticks show 4, 3, 2 and 1, and the fifth tick ends the
    // page. A start of 0 ends the page on the first tick.
    --m_secondsRemain;
    if (m_secondsRemain > 0) {
        setSkipTitle();
        return;
    }
    endPage();
}

void HtmlGuaidOverlay::htmlSkipAction() {
    endPage();
}

void HtmlGuaidOverlay::endPage() {
    // A second call, such as a tap after the count ran out, does nothing, which keeps onEnd to one
    // call.
    if (m_isHtmlEnd) return;
    if (m_htmlTimer) {
        m_htmlTimer->invalidate();
        m_htmlTimer.reset();
    }
    for (auto* view :
         {static_cast<ui::View*>(m_imgViewHtmlBg.get()), static_cast<ui::View*>(m_webViewOfHtml.get()),
          static_cast<ui::View*>(m_btnOfHtmlSkip.get())})
        if (view) view->removeFromSuperview();
    // Loading is stopped after the view leaves the host and before the last reference is dropped.
    if (m_webViewOfHtml) m_webViewOfHtml->stopLoading();
    m_imgViewHtmlBg.reset();
    m_webViewOfHtml.reset();
    m_btnOfHtmlSkip.reset();
    // Set before onEnd, so an owner that reads isHtmlEnd sees the page as ended.
    m_isHtmlEnd = true;
    // The owner may push a screen that releases this object: call a copy.
    if (auto onEnd = std::move(m_onEnd)) onEnd();
}

} // namespace school
