/*
 * Implements a single-component wheel picker that lays out row views around a centre band.
 * reloadAllComponents reads the row count and height from the data source and delegate, clamps the
 * selection and rebuilds. placeRows then positions each visible row by rowCentre, moving views of
 * rows that left sight into m_reusable to be offered back as reusingView. Touches are handled by
 * the picker itself: hitTest claims every touch inside, touchesMoved turns the wheel by m_drag
 * within its end stops, and touchesEnded either snaps the drag to a row or selects the tapped row.
 * Both paths go through selectFromUser, the only place that tells the delegate.
 */
#include "platform/ui/PickerView.h"

#include "platform/graphics/Painter.h"
#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// Moves shorter than this are a tap.
constexpr double kDragSlop = 4;
} // namespace

PickerView::PickerView(const Rect& frame) : View(frame) {
    // Rows partly out of sight are cut at the picker's edges.
    setClipsToBounds(true);
    setBackgroundColor(Color::clear());
}

void PickerView::reloadAllComponents() {
    auto dataSource = m_dataSource.lock();
    auto delegate = m_delegate.lock();
    // No data source or a negative count both give 0 rows.
    m_rows = dataSource ? std::max(0, dataSource->numberOfRowsInComponent(*this, 0)) : 0;
    const auto height = delegate ? delegate->rowHeightForComponent(*this, 0) : std::nullopt;
    // A missing or non-positive height falls back to kDefaultRowHeight, so the touch code never
    // divides by zero.
    m_rowHeight = height && *height > 0 ? *height : kDefaultRowHeight;
    // -1 when empty, else clamped: a fresh picker (-1) with 5 rows selects 0, and a selection of 7
    // after reloading to 5 rows becomes 4.
    m_selected = m_rows == 0 ? -1 : std::clamp(m_selected, 0, m_rows - 1);
    m_drag = 0;
    // Every view is retired so each row is asked for again with the new data.
    retireAll();
    placeRows();
}

int PickerView::numberOfRowsInComponent(int component) const {
    return component == 0 ? m_rows : 0;
}

int PickerView::selectedRowInComponent(int component) const {
    return component == 0 ? m_selected : -1;
}

void PickerView::selectRow(int row, int component, bool /*animated*/) {
    // Out-of-range rows are ignored; the delegate is not told and `animated` is unused.
    if (component != 0 || row < 0 || row >= m_rows) return;
    m_selected = row;
    m_drag = 0;
    placeRows();
}

std::shared_ptr<View> PickerView::viewForRow(int row, int component) const {
    if (component != 0) return nullptr;
    const auto it = m_shown.find(row);
    return it == m_shown.end() ? nullptr : it->second;
}

double PickerView::rowCentre(int row) const {
    // E.g. height 200, row height 32, selected 3: row 5 centres at 100 + 2*32 = 164, shifted by
    // any drag.
    return bounds().height() / 2 + (row - m_selected) * m_rowHeight + m_drag;
}

void PickerView::retireAll() {
    // Every shown view goes to the reuse pool; none is dropped.
    for (auto& [row, view] : m_shown) {
        view->removeFromSuperview();
        m_reusable.push_back(view);
    }
    m_shown.clear();
}

void PickerView::placeRows() {
    const double height = bounds().height();
    const double width = bounds().width();
    auto inSight = [&](int row) {
        const double centre = rowCentre(row);
        // In sight when any part overlaps: with height 200 and rows 32 high, a centre at -10 still
        // shows its bottom 6 points.
        return centre + m_rowHeight / 2 > 0 && centre - m_rowHeight / 2 < height;
    };
    // Rows that left the wheel first, so that the new ones can take their views.
    for (auto it = m_shown.begin(); it != m_shown.end();) {
        // Rows past a shrunken count are retired along with those scrolled out.
        if (it->first < m_rows && inSight(it->first)) {
            ++it;
            continue;
        }
        it->second->removeFromSuperview();
        m_reusable.push_back(it->second);
        it = m_shown.erase(it);
    }
    // With no selection there are no rows, so nothing is placed.
    if (m_selected < 0) return;
    auto delegate = m_delegate.lock();
    for (int row = 0; row < m_rows; ++row) {
        if (!inSight(row)) continue;
        const Rect frame{0, rowCentre(row) - m_rowHeight / 2, width, m_rowHeight};
        if (auto shown = m_shown.find(row); shown != m_shown.end()) {
            shown->second->setFrame(frame);
            continue;
        }
        std::shared_ptr<View> reusing;
        if (!m_reusable.empty()) {
            // Takes the most recently retired view.
            reusing = m_reusable.back();
            m_reusable.pop_back();
        }
        // The delegate may return the offered view, a new one, or null to get the default label.
        std::shared_ptr<View> view = delegate ? delegate->viewForRow(*this, row, 0, reusing) : nullptr;
        if (!view) {
            // An offered view that is not a Label is not put back in the pool.
            auto label = std::dynamic_pointer_cast<Label>(reusing);
            if (!label) label = std::make_shared<Label>();
            label->setTextAlignment(graphics::TextAlignment::Center);
            // Rows without a title show empty text.
            label->setText(delegate ? delegate->titleForRow(*this, row, 0).value_or("") : "");
            view = label;
        }
        view->setFrame(frame);
        addSubview(view);
        m_shown[row] = view;
    }
}

void PickerView::layoutSubviews() {
    // Re-placing keeps the selected row in the band whenever the picker lays out.
    placeRows();
}

void PickerView::boundsSizeDidChange(Size) {
    placeRows();
}

std::shared_ptr<View> PickerView::hitTest(Point point) {
    // The rows are the wheel's own: every touch inside turns the wheel.
    if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01 || !pointInside(point)) return nullptr;
    // Returning itself keeps touches from ever reaching the row views.
    return std::static_pointer_cast<View>(shared_from_this());
}

void PickerView::selectFromUser(int row) {
    m_drag = 0;
    m_dragging = false;
    // Clamped into range; with 0 rows it clamps to 0 but the selection is left alone.
    row = std::clamp(row, 0, std::max(0, m_rows - 1));
    const bool changed = m_rows > 0 && row != m_selected;
    if (m_rows > 0) m_selected = row;
    // Rows are placed before the delegate hears, so it sees the settled wheel.
    placeRows();
    if (!changed) return;
    // Holds the picker alive in case the delegate drops its last owner during didSelectRow.
    auto keepAlive = shared_from_this();
    if (auto delegate = m_delegate.lock()) delegate->didSelectRow(*this, row, 0);
}

void PickerView::touchesBegan(const Touches& touches) {
    if (touches.empty()) return;
    // Each touch starts a new gesture with no drag.
    m_touchStartY = touches.front().locationInView(this).y;
    m_dragging = false;
    m_drag = 0;
}

void PickerView::touchesMoved(const Touches& touches) {
    if (touches.empty() || m_rows == 0) return;
    const double dy = touches.front().locationInView(this).y - m_touchStartY;
    // Moves under kDragSlop stay a tap; once past it the gesture stays a drag even if the finger
    // returns.
    if (!m_dragging && std::abs(dy) < kDragSlop) return;
    // The clamp below lets row 0 or the last row reach the band and no further: selected 2 of 5 at
    // 32 high allows -64 to 64.
    m_dragging = true;
    // The wheel stops at its first and last rows.
    m_drag = std::clamp(dy, (m_selected - (m_rows - 1)) * m_rowHeight, m_selected * m_rowHeight);
    placeRows();
}

void PickerView::touchesEnded(const Touches& touches) {
    if (touches.empty() || m_rows == 0) return;
    if (m_dragging) {
        // A downward drag brings earlier rows in: selected 3, drag 70, height 32 gives
        // lround(2.19) = 2, row 1.
        selectFromUser(m_selected - static_cast<int>(std::lround(m_drag / m_rowHeight)));
        return;
    }
    const double y = touches.front().locationInView(this).y;
    // Distance from the middle in row heights: height 200, tap at y 150, rows 32 gives
    // lround(1.56) = 2 rows after the selected one.
    const int row = m_selected + static_cast<int>(std::lround((y - bounds().height() / 2) / m_rowHeight));
    // Taps on empty space past either end select nothing.
    if (row < 0 || row >= m_rows) return;
    selectFromUser(row);
}

void PickerView::touchesCancelled(const Touches&) {
    // A cancelled touch snaps back without changing the selection.
    m_dragging = false;
    m_drag = 0;
    placeRows();
}

void PickerView::draw(graphics::Painter& painter) const {
    // The band of the selected row.
    const double mid = bounds().height() / 2;
    const Color line = Color::rgb(200, 200, 200);
    // Two half-point lines mark the top and bottom edges of the band.
    painter.fillRect({0, mid - m_rowHeight / 2, bounds().width(), 0.5}, line);
    painter.fillRect({0, mid + m_rowHeight / 2 - 0.5, bounds().width(), 0.5}, line);
}

void PickerView::describeState(std::vector<std::string>& out) const {
    View::describeState(out);
    // Shows the selection 1-based; an empty picker reads "row=0/0".
    out.push_back("row=" + std::to_string(m_selected + 1) + "/" + std::to_string(m_rows));
}

} // namespace ui
