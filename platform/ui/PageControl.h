#pragma once

#include "platform/ui/Control.h"

namespace ui {

// A row of page dots. A tap left of the current dot goes one page back, right of it one
// page on (ValueChanged).
class PageControl : public Control {
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotSpacing = 16; // centre to centre

    explicit PageControl(const Rect& frame = {});
    static std::shared_ptr<PageControl> create(const Rect& frame = {}) {
        return std::make_shared<PageControl>(frame);
    }

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSinglePage; }
    void setHidesForSinglePage(bool hides) { m_hidesForSinglePage = hides; }
    Color pageIndicatorTintColor() const { return m_dotColor; }
    void setPageIndicatorTintColor(const Color& color) { m_dotColor = color; }
    Color currentPageIndicatorTintColor() const { return m_currentDotColor; }
    void setCurrentPageIndicatorTintColor(const Color& color) { m_currentDotColor = color; }

    static Size sizeForNumberOfPages(int pages);
    // Centre of dot i in the bounds.
    Point dotCenter(int index) const;

    Size sizeThatFits(Size) const override { return sizeForNumberOfPages(m_pages); }
    void draw(graphics::Painter& painter) const override;
    std::string className() const override { return "PageControl"; }
    void describeState(std::vector<std::string>& out) const override;

protected:
    void endTracking(const Touch& touch) override;

private:
    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSinglePage = false;
    Color m_dotColor = Color::white(1, 0.2);
    Color m_currentDotColor = Color::white();
};

} // namespace ui
