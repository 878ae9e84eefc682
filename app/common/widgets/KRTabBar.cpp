/*
 * Keeps one KRTabBarItem button per platform item, in the order added, owned by the vector and
 * also added as subviews. The bar holds the delegate and the selected button weakly. Each touch is
 * reported to the delegate before the selection moves.
 */
#include "common/widgets/KRTabBar.h"

#include "common/widgets/KRTabBarItem.h"
#include "platform/ui/TabBarItem.h"

namespace school {

KRTabBar::KRTabBar(const ui::Rect& frame) : ui::View(frame) {}

KRTabBar::~KRTabBar() = default;

void KRTabBar::addTabBarItem(const std::shared_ptr<ui::TabBarItem>& item) {
    auto button = std::make_shared<KRTabBarItem>();
    // The tag is the button's index, passed to the delegate as the new index; layoutSubviews sets
    // it again from subview order.
    button->setTag(int(m_tabBarItems.size()));
    button->setBadgeTitleFont(badgeTitleFont);
    button->setItemTitleFont(itemTitleFont);
    button->setItemTitleColor(itemTitleColor);
    button->setSelectedItemTitleColor(selectedItemTitleColor);
    button->setTabBarItemCount(tabBarItemCount);
    button->setTabBarItem(item);
    // The action captures the bar weakly so that the buttons do not keep their bar alive.
    std::weak_ptr<ui::Responder> weakBar = weak_from_this();
    button->addTarget(weakBar, ui::ControlEvent::TouchDown, [weakBar](ui::Control& sender) {
        if (auto bar = std::static_pointer_cast<KRTabBar>(weakBar.lock()))
            bar->buttonClick(static_cast<KRTabBarItem&>(sender));
    });
    addSubview(button);
    m_tabBarItems.push_back(button);
    if (m_tabBarItems.size() == 1) buttonClick(*button);
}

void KRTabBar::removeAllTabBarItems() {
    for (auto& button : m_tabBarItems)
        button->removeFromSuperview();
    m_tabBarItems.clear();
    m_selectedItem.reset();
}

void KRTabBar::buttonClick(KRTabBarItem& item) {
    // Holds the touched button alive while the delegate runs, in case the delegate's work clears
    // the buttons and drops the vector's reference.
    auto keepAlive = item.sharedOrNull();
    auto previous = m_selectedItem.lock();
    if (auto delegate = m_delegate.lock()) {
        // The previous index is read from its platform item's tag, as the tabs never set one.
        const std::int64_t from = previous && previous->tabBarItem() ? previous->tabBarItem()->tag() : 0;
        delegate->tabBarDidSelectedItemFrom(*this, from, item.tag());
    }
    if (previous) previous->setSelected(false);
    m_selectedItem = std::static_pointer_cast<KRTabBarItem>(item.sharedOrNull());
    item.setSelected(true);
}

// Equal widths by the number of subviews; the centre tab of five reaches 10 points lower
// so that its taller picture fits.
void KRTabBar::layoutSubviews() {
    const ui::Rect b = bounds();
    const auto& items = subviews();
    const std::size_t n = items.size();
    if (n == 0) return;
    for (std::size_t i = 0; i < n; ++i) {
        items[i]->setTag(int(i));
        // The subview at index 2 is the one made 10 points taller.
        const double height = i == 2 ? b.height() + 10 : b.height();
        items[i]->setFrame({double(i) * b.width() / double(n), 0, b.width() / double(n), height});
    }
}

} // namespace school
