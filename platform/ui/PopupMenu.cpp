/*
 * Builds a pop-up menu as a transparent view covering the host, holding an arrow square and a
 * rounded panel with one button per item. showMenuInView dismisses any PopupMenu already among the
 * host's subviews, then lays out the new one and adds it. layOut sizes the panel from the widest
 * title and places it below or above fromRect. It also wires each button to chooseItemAtIndex and
 * a tap recognizer on the covering view to dismissMenu. chooseItemAtIndex removes the menu before
 * running the item's action.
 */
#include "platform/ui/PopupMenu.h"

#include "platform/graphics/Font.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"

#include <algorithm>

namespace ui {

namespace {
// Panel and arrow share this colour, so the arrow reads as part of the panel.
const Color kPanelColor = Color::rgb(50, 50, 50, 0.95);
constexpr double kSidePadding = 16;
constexpr double kImageWidth = 28;
// Gap kept between the panel and the view's sides.
constexpr double kMenuMargin = 4;
} // namespace

std::shared_ptr<PopupMenu> PopupMenu::shownIn(View& view) {
    // Looks only at direct subviews and returns the first menu found.
    for (const auto& sub : view.subviews())
        if (auto menu = std::dynamic_pointer_cast<PopupMenu>(sub)) return menu;
    return nullptr;
}

std::shared_ptr<PopupMenu> PopupMenu::showMenuInView(View& view, const Rect& fromRect,
                                                     std::vector<PopupMenuItem> items) {
    if (auto old = shownIn(view)) old->dismissMenu();
    auto menu = std::make_shared<PopupMenu>(std::move(items));
    // The menu is already held by a shared_ptr here, so layOut can take weak references to it.
    menu->layOut(view.bounds(), fromRect);
    view.addSubview(menu);
    return menu;
}

PopupMenu::PopupMenu(std::vector<PopupMenuItem> items) : m_items(std::move(items)) {
    setBackgroundColor(Color::clear());
}

void PopupMenu::layOut(const Rect& bounds, const Rect& fromRect) {
    // The menu's frame is the host's whole bounds, which lets it catch taps outside the panel.
    setFrame(bounds);
    const graphics::Font font = graphics::Font::systemFont(kFontSize);
    double width = kMinWidth;
    // When any item has an image, every row's width reserves kImageWidth.
    const bool anyImage =
        std::any_of(m_items.begin(), m_items.end(), [](const auto& i) { return i.image != nullptr; });
    for (const auto& item : m_items) {
        const double text =
            graphics::TextLayout::boundingSize(item.title, font, {bounds.width(), kRowHeight}).width;
        // A 100-wide title with no images needs 132, above the 120 minimum; with an image it needs
        // 160.
        width = std::max(width, text + 2 * kSidePadding + (anyImage ? kImageWidth : 0));
    }
    // Capped to the view less its margins: a 320-wide view allows at most 312.
    width = std::min(width, bounds.width() - 2 * kMenuMargin);
    // No items give a zero-height panel.
    const double height = kRowHeight * static_cast<double>(m_items.size());

    // Under the rectangle, its middle over the rectangle's middle as far as the view allows.
    const bool below =
        fromRect.maxY() + kArrowSize + height <= bounds.height() || fromRect.y() < height + kArrowSize;
    // Centred on the rect, then clamped: midX 300, width 132 in a 320-wide view gives 234, clamped
    // to 184; the max covers views narrower than the panel.
    const double x = std::clamp(fromRect.midX() - width / 2, kMenuMargin,
                                std::max(kMenuMargin, bounds.width() - width - kMenuMargin));
    const double y = below ? fromRect.maxY() + kArrowSize : fromRect.y() - kArrowSize - height;
    // A 16x8 square centred on the rect, half over the panel's edge; the panel, added after it,
    // covers that half.
    m_arrow =
        View::create({fromRect.midX() - kArrowSize, below ? y - kArrowSize / 2 : y + height - kArrowSize / 2,
                      2 * kArrowSize, kArrowSize});
    m_arrow->setBackgroundColor(kPanelColor);
    m_arrow->setUserInteractionEnabled(false);
    addSubview(m_arrow);

    m_panel = View::create({x, y, width, height});
    m_panel->setBackgroundColor(kPanelColor);
    m_panel->setCornerRadius(6);
    m_panel->setClipsToBounds(true);
    std::weak_ptr<PopupMenu> weak = std::static_pointer_cast<PopupMenu>(shared());
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto button =
            Button::create(ButtonType::Custom, {0, kRowHeight * static_cast<double>(i), width, kRowHeight});
        button->setTitle(m_items[i].title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(font);
        if (m_items[i].image) button->setImage(m_items[i].image);
        // Captures the index by value; each button chooses its own entry.
        button->addTarget(weak, ControlEvent::TouchUpInside, [weak, i] {
            if (auto self = weak.lock()) self->chooseItemAtIndex(i);
        });
        m_panel->addSubview(button);
        // Separator lines go between rows only, not after the last.
        if (i + 1 < m_items.size()) {
            auto rule = View::create(
                {kSidePadding / 2, kRowHeight * static_cast<double>(i + 1) - 0.5, width - kSidePadding, 0.5});
            rule->setBackgroundColor(Color::white(1.0, 0.3));
            rule->setUserInteractionEnabled(false);
            m_panel->addSubview(rule);
        }
    }
    addSubview(m_panel);

    // A touch outside the entries closes the menu.
    auto outside = std::make_shared<TapGestureRecognizer>();
    outside->addTarget(weak, [weak](GestureRecognizer&) {
        if (auto self = weak.lock()) self->dismissMenu();
    });
    addGestureRecognizer(outside);
}

void PopupMenu::dismissMenu() {
    // Dismissing only removes the menu; no action runs.
    removeFromSuperview();
}

void PopupMenu::chooseItemAtIndex(std::size_t index) {
    // Out-of-range indexes do nothing.
    if (index >= m_items.size()) return;
    // The action may show another menu or close the screen: the menu is gone first.
    auto action = m_items[index].action;
    // Keeps the menu alive through removeFromSuperview, which may drop the host's reference.
    auto keep = shared();
    dismissMenu();
    if (action) action();
}

} // namespace ui
