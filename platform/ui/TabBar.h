#pragma once

#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <vector>

namespace graphics {
class Image;
}

namespace ui {

class TabBarButton;
class TabBarItem;

// The bar at the bottom of a tab bar controller: one button of its own per item, side by
// side. The buttons are controls made anew whenever the items are set, so a screen that
// draws a bar of its own over this one can remove them (and must again after a change of
// the items); views it adds itself stay.
class TabBar : public View {
public:
    explicit TabBar(const Rect& frame = {});
    ~TabBar() override;

    void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
    const std::vector<std::shared_ptr<TabBarItem>>& items() const { return m_items; }
    std::shared_ptr<TabBarItem> selectedItem() const { return m_selected.lock(); }
    void setSelectedItem(const std::shared_ptr<TabBarItem>& item);
    // A touch on a button (its index); the tab bar controller selects.
    void setSelectionHandler(std::function<void(int index)> handler) { m_onSelect = std::move(handler); }
    // The buttons still in the bar, left to right.
    std::vector<std::shared_ptr<TabBarButton>> buttons() const;

    // --- Look (the bar's own values win over the shared appearance)
    struct Appearance {
        std::shared_ptr<graphics::Image> backgroundImage;
        std::shared_ptr<graphics::Image> shadowImage;
    };
    // Read when the bar is drawn, so changes reach bars that exist already.
    static Appearance& appearance();
    std::shared_ptr<graphics::Image> backgroundImage() const;
    void setBackgroundImage(std::shared_ptr<graphics::Image> image) { m_backgroundImage = std::move(image); }
    std::shared_ptr<graphics::Image> shadowImage() const;
    void setShadowImage(std::shared_ptr<graphics::Image> image) { m_shadowImage = std::move(image); }
    std::optional<Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<Color> color) { m_barTintColor = color; }
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }

    std::string className() const override { return "TabBar"; }
    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;

    static constexpr double kHeight = 49;

private:
    void rebuildButtons();

    std::vector<std::shared_ptr<TabBarItem>> m_items;
    std::weak_ptr<TabBarItem> m_selected;
    std::vector<std::weak_ptr<TabBarButton>> m_buttons;
    std::function<void(int)> m_onSelect;
    std::shared_ptr<graphics::Image> m_backgroundImage;
    std::shared_ptr<graphics::Image> m_shadowImage;
    std::optional<Color> m_barTintColor;
    bool m_translucent = true;
};

} // namespace ui
