/*
 * Keeps the bar's items, its selected item and one button per item in step. Setting the items
 * rebuilds the buttons, and selecting only marks them. Layout splits the width evenly among the
 * buttons still in the bar. A button's touch reaches the selection handler as an index and does
 * not select; the handler decides. Background and shadow images fall back to the shared appearance
 * when the bar has none.
 */
#include "platform/ui/TabBar.h"

#include "platform/core/Current.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/TabBarButton.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace ui {

TabBar::TabBar(const Rect& frame) : View(frame) {}

TabBar::~TabBar() = default;

TabBar::Appearance& TabBar::appearance() {
    return core::Current<Appearance>::get();
}

std::shared_ptr<graphics::Image> TabBar::backgroundImage() const {
    return m_backgroundImage ? m_backgroundImage : appearance().backgroundImage;
}

std::shared_ptr<graphics::Image> TabBar::shadowImage() const {
    return m_shadowImage ? m_shadowImage : appearance().shadowImage;
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
    m_items = std::move(items);
    // The selection is dropped only when its item left the list, so setting the same items again
    // keeps it.
    if (auto selected = m_selected.lock();
        selected && std::find(m_items.begin(), m_items.end(), selected) == m_items.end()) {
        m_selected.reset();
    }
    rebuildButtons();
}

std::vector<std::shared_ptr<TabBarButton>> TabBar::buttons() const {
    std::vector<std::shared_ptr<TabBarButton>> out;
    for (auto& weak : m_buttons) {
        auto button = weak.lock();
        // Buttons that a screen removed or moved elsewhere are skipped, and the weak list does not
        // keep them alive.
        if (button && button->superview() == this) out.push_back(button);
    }
    return out;
}

// New buttons for the items, under whatever else lies in the bar.
void TabBar::rebuildButtons() {
    for (auto& button : buttons())
        button->removeFromSuperview();
    m_buttons.clear();
    std::weak_ptr<Responder> weakBar = weak_from_this();
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        auto button = std::make_shared<TabBarButton>(m_items[i]);
        button->observeItem();
        button->setSelected(m_items[i] == m_selected.lock());
        std::weak_ptr<TabBarItem> weakItem = m_items[i];
        // The action holds the bar and the item weakly and looks up the item's index at touch
        // time; if the bar or item is gone, or the item is no longer listed, nothing is sent.
        button->addAction(ControlEvent::TouchUpInside, [weakBar, weakItem](Control&) {
            auto bar = std::static_pointer_cast<TabBar>(weakBar.lock());
            auto item = weakItem.lock();
            if (!bar || !item || !bar->m_onSelect) return;
            auto it = std::find(bar->m_items.begin(), bar->m_items.end(), item);
            if (it != bar->m_items.end()) bar->m_onSelect(int(it - bar->m_items.begin()));
        });
        insertSubview(button, i);
        m_buttons.push_back(button);
    }
    setNeedsLayout();
}

void TabBar::setSelectedItem(const std::shared_ptr<TabBarItem>& item) {
    m_selected = item;
    for (auto& button : buttons())
        button->setSelected(item && button->item() == item);
}

void TabBar::layoutSubviews() {
    const auto list = buttons();
    if (list.empty()) return;
    const Rect b = bounds();
    // Example: bounds 375 wide with 3 buttons give w = 125 and frames at x 0, 125 and 250.
    const double w = b.width() / double(list.size());
    for (std::size_t i = 0; i < list.size(); ++i)
        list[i]->setFrame({w * double(i), 0, w, b.height()});
}

void TabBar::draw(graphics::Painter& painter) const {
    const Rect b = bounds();
    painter.fillRect(b, m_barTintColor.value_or(Color::white(0.97)));
    if (auto image = backgroundImage()) painter.drawImage(*image, b);
    if (auto shadow = shadowImage()) {
        painter.drawImage(*shadow, {0, -shadow->size().height, b.width(), shadow->size().height});
    } else {
        painter.fillRect({0, 0, b.width(), 0.5}, Color::rgb(178, 178, 178));
    }
}

} // namespace ui
