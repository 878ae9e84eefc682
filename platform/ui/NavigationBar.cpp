/*
 * Shows the last of its navigation items in a bar. rebuild turns that item's title or title view
 * and its bar button items into subviews, and layoutSubviews places the side views at the margins
 * with the title between them. setItems replaces the stack and gives the new top item a change
 * handler, so later edits to that item call rebuild again. The handler holds the bar only weakly,
 * and the old top item's handler is cleared first and again in the destructor. draw fills the
 * bounds stretched upward by the frame's y offset, then lays the background image and a thin
 * bottom rule over that fill.
 */
#include "platform/ui/NavigationBar.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

#include <algorithm>

namespace ui {

namespace {

// Gap between each bar edge and its side view; it is also added to each side view's width when the
// title's room is worked out.
constexpr double kSideMargin = 8;
// Between the title and a side button.
constexpr double kTitleGap = 4;
// Size in points of the back arrow image, which the back button shows.
constexpr double kArrowWidth = 13;
constexpr double kArrowHeight = 21;

// The back arrow, drawn in the bar's tint colour.
std::shared_ptr<graphics::Image> backArrowImage(const Color& color) {
    graphics::Painter painter({kArrowWidth, kArrowHeight}, 2.0);
    // The two 3-point strokes meet at (2, 10.5) and form a chevron pointing left: (11, 1.5) to (2,
    // 10.5), then on to (11, 19.5).
    painter.drawLine({kArrowWidth - 2, 1.5}, {2, kArrowHeight / 2}, color, 3);
    painter.drawLine({2, kArrowHeight / 2}, {kArrowWidth - 2, kArrowHeight - 1.5}, color, 3);
    return painter.toImage();
}

} // namespace

NavigationBar::NavigationBar(const Rect& frame) : View(frame) {
    m_titleLabel = std::make_shared<Label>();
    m_titleLabel->setFont(m_titleFont);
    m_titleLabel->setTextColor(m_titleColor);
    m_titleLabel->setTextAlignment(graphics::TextAlignment::Center);
    addSubview(m_titleLabel);
}

NavigationBar::~NavigationBar() {
    // Leaves the top item without a handler that refers to this bar.
    if (auto top = topItem()) top->setChangeHandler({});
}

std::shared_ptr<NavigationItem> NavigationBar::topItem() const {
    return m_items.empty() ? nullptr : m_items.back();
}

std::shared_ptr<NavigationItem> NavigationBar::backItem() const {
    // The item second from the end. For [A, B, C] this is B; with fewer than two items there is
    // nothing to go back to.
    return m_items.size() < 2 ? nullptr : m_items[m_items.size() - 2];
}

void NavigationBar::setItems(std::vector<std::shared_ptr<NavigationItem>> items) {
    // Cleared before the vector is replaced, so only the current top item calls rebuild. If the
    // same item is also the new top, watchTopItem installs the handler again.
    if (auto top = topItem()) top->setChangeHandler({});
    m_items = std::move(items);
    watchTopItem();
    rebuild();
}

void NavigationBar::watchTopItem() {
    auto top = topItem();
    if (!top) return;
    // The capture is weak, so the item does not keep the bar alive. The cast back to NavigationBar
    // holds because only this class installs the handler.
    std::weak_ptr<Responder> weak = weak_from_this();
    top->setChangeHandler([weak] {
        if (auto bar = std::static_pointer_cast<NavigationBar>(weak.lock())) bar->rebuild();
    });
}

void NavigationBar::setBarTintColor(std::optional<Color> color) {
    m_barTintColor = color;
}

void NavigationBar::setBackgroundImage(std::shared_ptr<graphics::Image> image) {
    m_backgroundImage = std::move(image);
}

void NavigationBar::setTitleColor(const Color& color) {
    m_titleColor = color;
    m_titleLabel->setTextColor(color);
}

void NavigationBar::setTitleFont(const graphics::Font& font) {
    m_titleFont = font;
    m_titleLabel->setFont(font);
    // A new font changes the label's fitted size, so layout must run again; a colour change alone
    // does not need it.
    setNeedsLayout();
}

// A null item gives no view, and a custom view is returned as it is. Otherwise each call builds a
// new Button with the item's image, or with its title in bold 17 for Done and regular 17 for other
// styles.
std::shared_ptr<View> NavigationBar::viewForItem(const std::shared_ptr<BarButtonItem>& item) {
    if (!item) return nullptr;
    if (auto custom = item->customView()) return custom;
    auto button = std::make_shared<Button>();
    if (item->image()) {
        button->setImage(item->image());
    } else {
        button->setTitle(item->title());
        button->titleLabel()->setFont(item->style() == BarButtonItem::Style::Done
                                          ? graphics::Font::boldSystemFont(17)
                                          : graphics::Font::systemFont(17));
    }
    button->setEnabled(item->isEnabled());
    button->setTag(item->tag());
    button->sizeToFit();
    Rect f = button->frame();
    // Grows the button to at least 30 by 30; a 20 by 20 image button becomes 30 by 30.
    button->setFrame({f.x(), f.y(), std::max(f.width(), 30.0), std::max(f.height(), 30.0)});
    // The button holds the item weakly, so a tap after the item is gone does nothing.
    std::weak_ptr<BarButtonItem> weakItem = item;
    button->addAction(ControlEvent::TouchUpInside, [weakItem](Control&) {
        if (auto i = weakItem.lock()) i->press();
    });
    return button;
}

// Puts the top item's views in the bar.
void NavigationBar::rebuild() {
    // Only views that are still subviews of this bar are removed, since a title view or custom
    // view may already stand elsewhere.
    for (auto* v : {m_leftView.get(), m_rightView.get(), m_titleView.get()}) {
        if (v && v->superview() == this) v->removeFromSuperview();
    }
    m_leftView.reset();
    m_rightView.reset();
    m_titleView.reset();
    auto top = topItem();
    if (!top) {
        m_titleLabel->setText("");
        setNeedsLayout();
        return;
    }
    if (auto titleView = top->titleView()) {
        m_titleView = titleView;
        addSubview(titleView);
        m_titleLabel->setHidden(true);
    } else {
        m_titleLabel->setHidden(false);
        m_titleLabel->setText(top->title());
    }
    if (auto left = top->leftBarButtonItem()) {
        m_leftView = viewForItem(left);
    } else if (m_items.size() >= 2 && !top->hidesBackButton()) {
        if (!m_backButton) {
            // Made once and reused by every later rebuild; its image is set in layoutSubviews.
            m_backButton = std::make_shared<Button>(ButtonType::Custom, Rect(0, 0, 30, 44));
            std::weak_ptr<Responder> weak = weak_from_this();
            m_backButton->addAction(ControlEvent::TouchUpInside, [weak](Control&) {
                auto bar = std::static_pointer_cast<NavigationBar>(weak.lock());
                // The action is read at tap time, so a setBackAction made after the button was
                // built still takes effect.
                if (bar && bar->m_backAction) bar->m_backAction();
            });
        }
        m_leftView = m_backButton;
    }
    m_rightView = viewForItem(top->rightBarButtonItem());
    if (m_leftView) addSubview(m_leftView);
    if (m_rightView) addSubview(m_rightView);
    setNeedsLayout();
}

void NavigationBar::layoutSubviews() {
    const Rect b = bounds();
    const Color tint = tintColor();
    // Drawn again on each layout so the arrow follows the current tint colour.
    if (m_backButton && m_leftView == m_backButton) m_backButton->setImage(backArrowImage(tint));
    auto place = [&](const std::shared_ptr<View>& v, bool left) {
        if (!v) return 0.0;
        // Any Button except the back arrow, including a custom view that is a Button, gets the
        // tint as its title colour, at 35% alpha when disabled.
        if (auto* button = dynamic_cast<Button*>(v.get()); button && v != m_backButton) {
            button->setTitleColor(tint);
            button->setTitleColor(tint.withAlpha(0.35), ControlState::Disabled);
        }
        const Size s = v->frame().size;
        const double x = left ? kSideMargin : b.width() - kSideMargin - s.width;
        v->setFrame({x, (b.height() - s.height) / 2, s.width, s.height});
        // The side's used width: a 40-wide left view gives 48.
        return s.width + kSideMargin;
    };
    const double leftWidth = place(m_leftView, true);
    const double rightWidth = place(m_rightView, false);
    // The title stays centred on the bar while it fits there; a longer one takes the width the
    // side buttons leave, moved off the centre as far as it must.
    const double start = leftWidth + kTitleGap;
    const double end = b.width() - rightWidth - kTitleGap;
    // Example: bar 320 wide, left view 40 wide and no right view. leftWidth is 48, so start is 52
    // and end is 316, and room is 264.
    const double room = std::max(0.0, end - start);
    if (m_titleView) {
        const Size s = m_titleView->frame().size;
        // A title view is always centred on the bar at its own size, without regard to room.
        m_titleView->setFrame({(b.width() - s.width) / 2, (b.height() - s.height) / 2, s.width, s.height});
    } else {
        const Size fit = m_titleLabel->sizeThatFits({room, b.height()});
        const double w = std::min(fit.width, room);
        // With start 52 and end 316: a 100-wide title centres at x 110, which lies inside [52,
        // 216] and stays. A 250-wide title would centre at 35 and is clamped to 52.
        const double x = std::clamp((b.width() - w) / 2, start, std::max(start, end - w));
        m_titleLabel->setFrame({x, (b.height() - fit.height) / 2, w, fit.height});
    }
}

void NavigationBar::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    // The bar's fill reaches up under the status bar above it.
    const double above = std::max(0.0, frame().y());
    const Rect fill{0, -above, b.width(), b.height() + above};
    painter.fillRect(fill, m_barTintColor.value_or(Color::white(0.97)));
    if (m_backgroundImage) painter.drawImage(*m_backgroundImage, fill);
    // A half-point grey rule along the bottom edge.
    painter.fillRect({0, b.height() - 0.5, b.width(), 0.5}, Color::rgb(178, 178, 178));
}

} // namespace ui
