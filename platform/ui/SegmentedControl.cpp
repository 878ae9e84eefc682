/*
 * Keeps one centred Label subview per segment, laid out in equal-width slices of the bounds,
 * together with a per-segment enabled flag and a single selected index. Every change to segments,
 * selection, enabling or title colours ends in refresh, which recolours the labels and asks for
 * layout and redraw. A lift inside the control picks the enabled segment under the finger. Drawing
 * uses the per-state background images when any are set, or the tint colour otherwise.
 */
#include "platform/ui/SegmentedControl.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"

#include <algorithm>

namespace ui {

SegmentedControl::SegmentedControl(std::vector<std::string> items) : Control(Rect{}) {
    for (auto& title : items)
        insertSegment(std::move(title), numberOfSegments());
    setFrame({{0, 0}, sizeThatFits({})});
}

void SegmentedControl::insertSegment(std::string title, int index) {
    // Out-of-range indices append or prepend instead of failing, so the constructor's insert at
    // numberOfSegments() always appends.
    index = std::clamp(index, 0, numberOfSegments());
    auto label = Label::create();
    label->setText(std::move(title));
    label->setTextAlignment(TextAlignment::Center);
    label->setFont(m_font);
    m_segments.insert(m_segments.begin() + index, Segment{label, true});
    addSubview(label);
    // Keeps the same segment selected: with segment 2 selected, inserting at 1 or 2 moves the
    // selection to 3. kNoSegment (-1) is never >= a clamped index, so no selection stays none.
    if (m_selected >= index) ++m_selected;
    refresh();
}

void SegmentedControl::removeSegment(int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    m_segments[index].label->removeFromSuperview();
    m_segments.erase(m_segments.begin() + index);
    // Removing the selected segment clears the selection; a selection above the removed one slides
    // down by one.
    if (m_selected == index)
        m_selected = kNoSegment;
    else if (m_selected > index)
        --m_selected;
    refresh();
}

void SegmentedControl::removeAllSegments() {
    // Removing from the end means no later segment ever has its index shifted.
    while (!m_segments.empty())
        removeSegment(numberOfSegments() - 1);
}

std::string SegmentedControl::titleForSegment(int index) const {
    if (index < 0 || index >= numberOfSegments()) return {};
    return m_segments[index].label->text();
}

void SegmentedControl::setTitle(std::string title, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    m_segments[index].label->setText(std::move(title));
}

bool SegmentedControl::isEnabledForSegment(int index) const {
    return index >= 0 && index < numberOfSegments() && m_segments[index].enabled;
}

void SegmentedControl::setEnabled(bool enabled, int index) {
    if (index < 0 || index >= numberOfSegments()) return;
    m_segments[index].enabled = enabled;
    refresh();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    // Any out-of-range index, not only kNoSegment, clears the selection.
    m_selected = (index >= 0 && index < numberOfSegments()) ? index : kNoSegment;
    refresh();
}

void SegmentedControl::setFont(const Font& font) {
    m_font = font;
    for (auto& s : m_segments)
        s.label->setFont(font);
    setNeedsLayout();
}

Rect SegmentedControl::segmentRect(int index) const {
    const Rect b = bounds();
    // max(1, ...) avoids dividing by zero with no segments. Example: bounds 300 wide with 3
    // segments gives slices 100 wide, segment 2 starting at x + 200.
    const int n = std::max(1, numberOfSegments());
    const double w = b.width() / n;
    return {b.x() + index * w, b.y(), w, b.height()};
}

void SegmentedControl::setBackgroundImage(std::shared_ptr<graphics::Image> image, unsigned state) {
    m_backgrounds[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<graphics::Image> SegmentedControl::backgroundImage(unsigned state) const {
    const auto it = m_backgrounds.find(state);
    return it == m_backgrounds.end() ? nullptr : it->second;
}

void SegmentedControl::setTitleColor(const Color& color, unsigned state) {
    m_titleColors[state] = color;
    refresh();
}

Color SegmentedControl::titleColor(int segment) const {
    // A momentary control never shows a selection, so its titles always use the Normal colour.
    const bool selected = segment == m_selected && !m_momentary;
    const auto it = m_titleColors.find(selected ? ControlState::Selected : ControlState::Normal);
    // Without a colour set for the state, selected titles are white (on the tint fill) and the
    // others are tint-coloured.
    Color c = it != m_titleColors.end() ? it->second : selected ? Color::white() : tintColor();
    const bool enabled =
        isEnabled() && segment >= 0 && segment < numberOfSegments() && m_segments[segment].enabled;
    // Dimmed to 40% alpha when the whole control or this segment is disabled.
    return enabled ? c : c.withAlpha(0.4);
}

void SegmentedControl::refresh() {
    for (int i = 0; i < numberOfSegments(); ++i)
        m_segments[i].label->setTextColor(titleColor(i));
    setNeedsLayout();
    setNeedsDisplay();
}

void SegmentedControl::layoutSubviews() {
    for (int i = 0; i < numberOfSegments(); ++i)
        m_segments[i].label->setFrame(segmentRect(i));
}

// The proposed size is ignored. Example: a widest title of 60 with 3 segments gives 240 by 29, 20
// points of padding per segment.
Size SegmentedControl::sizeThatFits(Size) const {
    double widest = 0;
    for (auto& s : m_segments)
        widest = std::max(widest, s.label->sizeThatFits({}).width);
    return {(widest + 20) * numberOfSegments(), 29};
}

void SegmentedControl::endTracking(const Touch& touch) {
    // A finger lifted outside the control selects nothing.
    if (!touchIsInside(touch)) return;
    const Point p = touch.locationInView(this);
    for (int i = 0; i < numberOfSegments(); ++i) {
        // A disabled segment under the finger is skipped; since slices do not overlap, the tap
        // then does nothing.
        if (!segmentRect(i).contains(p) || !m_segments[i].enabled) continue;
        if (m_momentary) {
            // Momentary controls send ValueChanged on each tap without storing a selection;
            // otherwise re-tapping the selected segment sends nothing.
            sendActionsForControlEvents(ControlEvent::ValueChanged);
        } else if (i != m_selected) {
            setSelectedSegmentIndex(i);
            sendActionsForControlEvents(ControlEvent::ValueChanged);
        }
        return;
    }
}

void SegmentedControl::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    if (!m_backgrounds.empty()) {
        // Each segment on the picture of its state, the divider picture between them.
        for (int i = 0; i < numberOfSegments(); ++i) {
            const bool selected = i == m_selected && !m_momentary;
            auto image = backgroundImage(selected ? ControlState::Selected : ControlState::Normal);
            // A missing Selected image falls back to the Normal one.
            if (!image) image = backgroundImage(ControlState::Normal);
            if (image) painter.drawImage(*image, segmentRect(i));
        }
        for (int i = 1; m_divider && i < numberOfSegments(); ++i) {
            // The divider is centred on the boundary between two segments and is at least 1 point
            // wide.
            const double w = std::max(1.0, m_divider->size().width);
            painter.drawImage(*m_divider, {segmentRect(i).x() - w / 2, b.minY(), w, b.height()});
        }
        return;
    }
    const Color tint = tintColor();
    if (m_selected != kNoSegment && !m_momentary) painter.fillRect(segmentRect(m_selected), tint);
    painter.strokeRect(b, tint, 1, 4);
    for (int i = 1; i < numberOfSegments(); ++i) {
        const double x = segmentRect(i).x();
        painter.drawLine({x, b.minY()}, {x, b.maxY()}, tint, 1);
    }
}

void SegmentedControl::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    // Reports -1 when no segment is selected.
    out.push_back("selected=" + std::to_string(m_selected));
}

} // namespace ui
