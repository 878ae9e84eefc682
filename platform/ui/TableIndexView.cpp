/*
 * Keeps one centred bold label per index title, stacks them in rows no taller than kLineHeight and
 * centres the block vertically, then maps touch positions back to a title index. setTitles
 * rebuilds the labels and requests layout. layoutSubviews and indexAtPoint both work from
 * lineHeight and top, so the drawn rows and the hit-tested rows agree. A touch or drag reports
 * each newly entered title once through the choice handler, and m_lastChoice is reset when a touch
 * begins, ends or is cancelled.
 */
#include "platform/ui/TableIndexView.h"

#include "platform/ui/Label.h"

#include <algorithm>
#include <cmath>

namespace ui {

TableIndexView::TableIndexView(const Rect& frame) : View(frame) {}

void TableIndexView::setTitles(std::vector<std::string> titles) {
    // Equal titles return here, so labels are not rebuilt each time the table's layout pass calls
    // setTitles.
    if (titles == m_titles) return;
    m_titles = std::move(titles);
    for (auto& label : m_labels)
        label->removeFromSuperview();
    m_labels.clear();
    for (auto& title : m_titles) {
        auto label = std::make_shared<Label>();
        label->setText(title);
        label->setFont(graphics::Font::boldSystemFont(11));
        label->setTextColor(m_textColor);
        label->setTextAlignment(graphics::TextAlignment::Center);
        label->setUserInteractionEnabled(false);
        addSubview(label);
        m_labels.push_back(label);
    }
    setNeedsLayout();
}

void TableIndexView::setTextColor(const Color& color) {
    m_textColor = color;
    for (auto& label : m_labels)
        label->setTextColor(color);
}

double TableIndexView::lineHeight() const {
    if (m_titles.empty()) return kLineHeight;
    // Rows shrink to fit the height: 30 titles in 280 points give min(14, 9.33) = 9.33 per row.
    return std::min(kLineHeight, bounds().height() / double(m_titles.size()));
}

double TableIndexView::top() const {
    // The title block is centred: 10 titles of 14 points in a height of 200 make a block 140 high
    // that starts at y 30.
    return (bounds().height() - lineHeight() * double(m_titles.size())) / 2;
}

void TableIndexView::layoutSubviews() {
    const double h = lineHeight(), y0 = top();
    for (std::size_t i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setFrame({0, y0 + h * double(i), bounds().width(), h});
    }
}

int TableIndexView::indexAtPoint(Point point) const {
    if (m_titles.empty()) return -1;
    const double i = std::floor((point.y - top()) / lineHeight());
    // Points above or below the block clamp to the first or last title, so dragging past either
    // end keeps choosing it.
    return int(std::clamp(i, 0.0, double(m_titles.size() - 1)));
}

void TableIndexView::choose(const Touch& touch) {
    const int index = indexAtPoint(touch.locationInView(this));
    // Skipping a repeat of m_lastChoice fires the handler once for each title crossed while
    // dragging, not on every move.
    if (index < 0 || index == m_lastChoice) return;
    m_lastChoice = index;
    if (m_onChoice) m_onChoice(index);
}

void TableIndexView::touchesBegan(const Touches& touches) {
    m_lastChoice = -1;
    if (!touches.empty()) choose(touches.front());
}

void TableIndexView::touchesMoved(const Touches& touches) {
    if (!touches.empty()) choose(touches.front());
}

void TableIndexView::touchesEnded(const Touches& /*touches*/) {
    m_lastChoice = -1;
}

void TableIndexView::touchesCancelled(const Touches& /*touches*/) {
    m_lastChoice = -1;
}

} // namespace ui
