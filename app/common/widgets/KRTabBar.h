#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ui {
class TabBarItem;
}

namespace school {

class KRTabBar;
class KRTabBarItem;

// Told when a tab of the bar is touched (on touch down), with the previous and the new index.
class KRTabBarDelegate {
public:
    virtual ~KRTabBarDelegate() = default;
    virtual void tabBarDidSelectedItemFrom(KRTabBar& tabBar, std::int64_t from, std::int64_t to) = 0;
};

// The bar of tab buttons drawn over the platform's tab bar: equal widths side by side, the
// centre tab of five 10 points taller so that its picture stands out above the bar.
class KRTabBar : public ui::View {
public:
    explicit KRTabBar(const ui::Rect& frame = {});
    ~KRTabBar() override;

    graphics::Color itemTitleColor = graphics::Color::rgb(117, 117, 117);
    graphics::Color selectedItemTitleColor = graphics::Color::rgb(3, 160, 255);
    graphics::Font itemTitleFont = graphics::Font::systemFont(10);
    graphics::Font badgeTitleFont = graphics::Font::systemFont(11);
    std::int64_t tabBarItemCount = 0;

    std::shared_ptr<KRTabBarDelegate> delegate() const { return m_delegate.lock(); }
    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<KRTabBarDelegate>(delegate);
    }
    std::shared_ptr<KRTabBarItem> selectedItem() const { return m_selectedItem.lock(); }
    const std::vector<std::shared_ptr<KRTabBarItem>>& tabBarItems() const { return m_tabBarItems; }

    // A button for the platform item, bound to it; the first one added is selected at once.
    void addTabBarItem(const std::shared_ptr<ui::TabBarItem>& item);
    // Removes every button (before the tabs are set anew).
    void removeAllTabBarItems();
    // The touch-down action of every button.
    void buttonClick(KRTabBarItem& item);

    void layoutSubviews() override;
    std::string className() const override { return "KRTabBar"; }

private:
    std::weak_ptr<KRTabBarDelegate> m_delegate;
    std::weak_ptr<KRTabBarItem> m_selectedItem;
    std::vector<std::shared_ptr<KRTabBarItem>> m_tabBarItems;
};

} // namespace school
