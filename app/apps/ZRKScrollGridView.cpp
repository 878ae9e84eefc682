/*
 * Builds and places the grid's cells and sizes its scroll content. The first layout, and the first
 * after each reload, picks the mode from the column and row counts, makes one cell per item,
 * centres each cell by its index and sets the content size; later layouts leave the cells where
 * they are. In scrolling mode, draw adds separator lines computed from the same rows, item height
 * and spacing.
 */
#include "apps/ZRKScrollGridView.h"

#include "apps/ZRKScrollGridItem.h"
#include "apps/ZRKScrollGridItemView.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/PageControl.h"

namespace school {

ZRKScrollGridView::ZRKScrollGridView(const ui::Rect& frame) : ui::ScrollView(frame) {
    setBackgroundColor(ui::Color::clear());
}

ZRKScrollGridView::~ZRKScrollGridView() = default;

// Zero columns give zero rows rather than a division by zero; 7 items in 3 columns give 2 + 1 = 3
// rows.
std::int64_t ZRKScrollGridView::rowsFor(std::int64_t count) const {
    if (m_numberHorizontal < 1) return 0;
    return count / m_numberHorizontal + (count % m_numberHorizontal > 0 ? 1 : 0);
}

void ZRKScrollGridView::updateOrientation() {
    // No columns, or a negative row count, falls to None, where every cell is centred at the
    // origin.
    if (m_numberHorizontal >= 1 && m_numberVertical == 0)
        m_orientation = Scrolling;
    else if (m_numberHorizontal >= 1 && m_numberVertical >= 1)
        m_orientation = Paged;
    else
        m_orientation = None;
}

void ZRKScrollGridView::layoutSubviews() {
    updateOrientation();
    // An absent cell list means the cells were never built or were dropped by reload(); an empty
    // list still counts as built.
    if (!m_itemViews) {
        loadItemViews();
        layoutItems();
    }
    ui::ScrollView::layoutSubviews();
}

void ZRKScrollGridView::reload() {
    if (m_itemViews)
        for (const auto& cell : *m_itemViews)
            cell->removeFromSuperview();
    m_itemViews.reset();
    setNeedsLayout();
}

void ZRKScrollGridView::loadItemViews() {
    // Cells are appended, so calling this while cells are present adds a second set.
    if (!m_itemViews) m_itemViews.emplace().reserve(m_items.size());
    for (const auto& item : m_items) {
        auto cell = std::make_shared<ZRKScrollGridItemView>(item);
        cell->setFrame({0, 0, m_itemSize.width, m_itemSize.height});
        m_itemViews->push_back(std::move(cell));
    }
}

void ZRKScrollGridView::layoutItems() {
    if (!m_itemViews || m_itemViews->empty()) return;
    // The first cell's frame becomes the item size that positions and content size use, so a
    // subclass that sizes its cells in loadItemViews changes the grid's spacing.
    m_itemSize = m_itemViews->front()->frame().size;
    for (std::size_t i = 0; i < m_itemViews->size(); ++i) {
        const auto& cell = (*m_itemViews)[i];
        cell->setIndex(static_cast<std::int64_t>(i));
        cell->setCenter(pointInGridWithIndex(static_cast<std::int64_t>(i)));
        addSubview(cell);
    }
    autoContentSize();
}

ui::Point ZRKScrollGridView::pointInGridWithIndex(std::int64_t index) const {
    if (m_orientation == None || m_numberHorizontal < 1) return {0, 0};
    const double width = frame().width();
    const double columnWidth =
        (width - m_inset.left - m_inset.right) / static_cast<double>(m_numberHorizontal);
    std::int64_t page = 0;
    std::int64_t rest = index;
    // Example in pages: 320 wide, insets of 10, 3 columns and 2 rows give 100 wide columns and 6
    // cells per page; index 7 is page 1, row 0, column 1, so x = 320 + 10 + 150 = 480.
    if (m_orientation == Paged) {
        const std::int64_t perPage = m_numberHorizontal * m_numberVertical;
        page = index / perPage;
        rest = index - page * perPage;
    }
    const std::int64_t row = rest / m_numberHorizontal;
    const std::int64_t column = rest - row * m_numberHorizontal;
    const double x =
        static_cast<double>(page) * width + m_inset.left + (static_cast<double>(column) + 0.5) * columnWidth;
    // Each row adds one item height plus the vertical space, and a cell's centre sits half an item
    // into its row.
    const double y = m_inset.top + (static_cast<double>(row) + 0.5) * m_itemSize.height +
                     static_cast<double>(row) * m_spaceVertical;
    return {x, y};
}

void ZRKScrollGridView::autoContentSize() {
    const auto count = static_cast<std::int64_t>(m_itemViews ? m_itemViews->size() : 0);
    const ui::Rect own = frame();
    if (m_orientation == Paged) {
        const std::int64_t perPage = m_numberHorizontal * m_numberVertical;
        // Paged mode needs both counts to be at least 1, so perPage is never zero here; the
        // content height is set to 0.
        const std::int64_t pages = count / perPage + (count % perPage > 0 ? 1 : 0);
        setContentSize({own.width() * static_cast<double>(pages), 0});
        if (!m_pageControl) {
            m_pageControl = ui::PageControl::create();
            m_pageControl->setCurrentPageIndicatorTintColor(ui::Color::red());
            m_pageControl->setPageIndicatorTintColor(ui::Color::lightGray());
        }
        // The indicator lies on the grid's lowest 40 points, in the superview, so that it
        // stays in place while the pages scroll.
        auto parent = superviewShared();
        // Without a superview, the page count and the indicator's placement wait for a later call.
        if (!parent) return;
        const ui::Rect r = convertRect({0, own.height() - 40, own.width(), 40}, parent.get());
        m_pageControl->setNumberOfPages(static_cast<int>(pages));
        m_pageControl->setFrame({0, r.y(), r.width(), r.height()});
        parent->addSubview(m_pageControl);
    } else if (m_orientation == Scrolling) {
        const std::int64_t rows = rowsFor(count);
        // Example: 7 items in 3 columns, item height 90, space 10 and a top inset of 5 give 5 +
        // 270 + 20 + 20 = 315.
        setContentSize({own.width(), m_inset.top + static_cast<double>(rows) * m_itemSize.height +
                                         static_cast<double>(rows - 1) * m_spaceVertical + 20});
    }
}

std::vector<ZRKScrollGridView::Line> ZRKScrollGridView::separatorLines(double width) const {
    std::vector<Line> lines;
    if (m_orientation != Scrolling || !m_itemViews || m_itemViews->empty()) return lines;
    const double drawn = width - m_inset.left - m_inset.right;
    const std::int64_t rows = rowsFor(static_cast<std::int64_t>(m_itemViews->size()));
    const double rowHeight = m_itemSize.height + m_spaceVertical;
    const double bottom = m_inset.top + static_cast<double>(rows) * rowHeight;
    // Columns + 1 vertical lines, at equal slices of the width inside the insets, each running
    // from the top inset to below the last row.
    for (std::int64_t k = 0; k <= m_numberHorizontal; ++k) {
        double x = m_inset.left + static_cast<double>(k) * (drawn / static_cast<double>(m_numberHorizontal));
        // The outer lines just inside the edges, so that they are not cut off.
        if (k == 0) x += 0.01;
        if (k == m_numberHorizontal) x -= 0.01;
        lines.push_back({{x, m_inset.top}, {x, bottom}, ui::Color::lightGray()});
    }
    // Rows + 1 horizontal lines; the top one is white and the rest are light gray.
    for (std::int64_t k = 0; k <= rows; ++k) {
        double y = m_inset.top + static_cast<double>(k) * rowHeight;
        if (k > 0) y += 0.09;
        lines.push_back({{m_inset.left, y},
                         {m_inset.left + drawn, y},
                         k == 0 ? ui::Color::white() : ui::Color::lightGray()});
    }
    return lines;
}

void ZRKScrollGridView::draw(graphics::Painter& painter) const {
    ui::ScrollView::draw(painter);
    // A hairline: the thinnest the painter draws.
    for (const Line& line : separatorLines(bounds().width()))
        painter.drawLine(line.from, line.to, line.color, 0.5);
}

} // namespace school
