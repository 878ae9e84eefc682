#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Button.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ui {
class TabBarItem;
}

namespace school {

// The numeric badge of one tab: hidden until it has a value, a red stretched picture with
// the value as its title, or a 12 by 12 dot for the empty text. It takes no touches.
class KRTabBarBadge : public ui::Button {
public:
    explicit KRTabBarBadge(const ui::Rect& frame = {});

    const std::optional<std::string>& badgeValue() const { return m_badgeValue; }
    void setBadgeValue(std::optional<std::string> value);
    std::int64_t tabBarItemCount() const { return m_tabBarItemCount; }
    void setTabBarItemCount(std::int64_t count) { m_tabBarItemCount = count; }
    const graphics::Font& badgeTitleFont() const { return m_badgeTitleFont; }
    void setBadgeTitleFont(const graphics::Font& font);

    // The red rounded picture behind the value, stretched from its middle.
    static std::shared_ptr<graphics::Image> badgeImage();

    std::string className() const override { return "KRTabBarBadge"; }

private:
    std::optional<std::string> m_badgeValue;
    std::int64_t m_tabBarItemCount = 0;
    graphics::Font m_badgeTitleFont = graphics::Font::systemFont(11);
};

// One tab button: the picture of its platform tab bar item (the selected picture while
// selected) with the title under it, and the badge. It follows the item's title, pictures
// and badge value for as long as it lives.
class KRTabBarItem : public ui::Button {
public:
    explicit KRTabBarItem(const ui::Rect& frame = {});
    ~KRTabBarItem() override;

    std::shared_ptr<ui::TabBarItem> tabBarItem() const { return m_tabBarItem; }
    // Binds to the item and copies its values; call once the button is owned by a shared_ptr.
    void setTabBarItem(std::shared_ptr<ui::TabBarItem> item);

    void setItemTitleFont(const graphics::Font& font);
    void setItemTitleColor(const graphics::Color& color);
    void setSelectedItemTitleColor(const graphics::Color& color);
    void setBadgeTitleFont(const graphics::Font& font);
    void setTabBarItemCount(std::int64_t count);
    std::int64_t tabBarItemCount() const { return m_tabBarItemCount; }

    const std::shared_ptr<KRTabBarBadge>& tabBarBadge() const { return m_tabBarBadge; }

    // A touched tab shows no highlight.
    void setHighlighted(bool highlighted) override;
    void layoutSubviews() override;
    std::string className() const override { return "KRTabBarItem"; }

private:
    void copyFromTabBarItem();

    std::shared_ptr<ui::TabBarItem> m_tabBarItem;
    std::shared_ptr<KRTabBarBadge> m_tabBarBadge;
    std::int64_t m_tabBarItemCount = 0;
};

} // namespace school
