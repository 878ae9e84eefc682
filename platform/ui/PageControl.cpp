/*
 * Keeps a page count and a current page clamped into range, and lays the dots in a row centred in
 * the bounds. A tap released inside the control moves one page toward the side of the current dot
 * it lands on. Each draw fills every dot, using the current colour for the current page.
 */
#include "platform/ui/PageControl.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const Rect& frame) : Control(frame) {}

void PageControl::setNumberOfPages(int pages) {
    m_pages = std::max(0, pages);
    // Re-clamps the current page; with zero pages it becomes 0.
    m_current = std::clamp(m_current, 0, std::max(0, m_pages - 1));
}

void PageControl::setCurrentPage(int page) {
    m_current = std::clamp(page, 0, std::max(0, m_pages - 1));
}

Size PageControl::sizeForNumberOfPages(int pages) {
    // Five pages give 4 × 16 + 7 = 71 points of width; zero pages give 0.
    return {pages > 0 ? (pages - 1) * kDotSpacing + kDotSize : 0, 37};
}

Point PageControl::dotCenter(int index) const {
    const double width = sizeForNumberOfPages(m_pages).width;
    const Rect b = bounds();
    // Three pages are 39 wide; with midX 100 the dots stand at 84, 100 and 116.
    return {b.midX() - width / 2 + kDotSize / 2 + index * kDotSpacing, b.midY()};
}

void PageControl::endTracking(const Touch& touch) {
    // With fewer than two pages there is no page to move to.
    if (!touchIsInside(touch) || m_pages < 2) return;
    const Point p = touch.locationInView(this);
    const int before = m_current;
    if (p.x < dotCenter(m_current).x)
        setCurrentPage(m_current - 1);
    else
        setCurrentPage(m_current + 1);
    // At the first or last page the clamp keeps the page as it was, so no ValueChanged is sent.
    if (m_current != before) sendActionsForControlEvents(ControlEvent::ValueChanged);
}

void PageControl::draw(graphics::Painter& painter) const {
    if (m_pages == 0 || (m_pages == 1 && m_hidesForSinglePage)) return;
    for (int i = 0; i < m_pages; ++i) {
        const Point c = dotCenter(i);
        painter.fillEllipse({c.x - kDotSize / 2, c.y - kDotSize / 2, kDotSize, kDotSize},
                            i == m_current ? m_currentDotColor : m_dotColor);
    }
}

void PageControl::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    // Reported from 1: page index 0 of 3 reads page=1/3.
    out.push_back("page=" + std::to_string(m_current + 1) + "/" + std::to_string(m_pages));
}

} // namespace ui
