#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace graphics {
class Image;
}

namespace ui {

class BarButtonItem;
class Button;
class Label;
class NavigationItem;

// The bar at the top of a navigation stack. It shows the top item: its title view or its
// title in the middle, its left item or (with an item below it) a back arrow at the left,
// its right item at the right. Its background reaches up under the status bar.
class NavigationBar : public View {
public:
    explicit NavigationBar(const Rect& frame = {});
    ~NavigationBar() override;

    // Bottom first; the last is shown.
    void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
    const std::vector<std::shared_ptr<NavigationItem>>& items() const { return m_items; }
    std::shared_ptr<NavigationItem> topItem() const;
    std::shared_ptr<NavigationItem> backItem() const;
    // What the back arrow does (the navigation controller pops).
    void setBackAction(std::function<void()> action) { m_backAction = std::move(action); }

    // --- Look
    // Fill of the bar (light grey by default); a background image lies over it.
    std::optional<Color> barTintColor() const { return m_barTintColor; }
    void setBarTintColor(std::optional<Color> color);
    std::shared_ptr<graphics::Image> backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(std::shared_ptr<graphics::Image> image);
    bool isTranslucent() const { return m_translucent; }
    void setTranslucent(bool translucent) { m_translucent = translucent; }
    // The title's text attributes.
    Color titleColor() const { return m_titleColor; }
    void setTitleColor(const Color& color);
    graphics::Font titleFont() const { return m_titleFont; }
    void setTitleFont(const graphics::Font& font);
    // Colour of the back arrow and of the buttons of title and image items: the view's
    // tint colour (setTintColor).

    // --- Parts (tests and the driver)
    std::shared_ptr<Label> titleLabel() const { return m_titleLabel; }
    std::shared_ptr<Button> backButton() const { return m_backButton; }
    // The views shown at the left and right (a back arrow counts as left), or null.
    std::shared_ptr<View> leftView() const { return m_leftView; }
    std::shared_ptr<View> rightView() const { return m_rightView; }

    std::string className() const override { return "NavigationBar"; }
    void layoutSubviews() override;
    void draw(graphics::Painter& painter) const override;

private:
    void rebuild();
    std::shared_ptr<View> viewForItem(const std::shared_ptr<BarButtonItem>& item);
    void watchTopItem();

    std::vector<std::shared_ptr<NavigationItem>> m_items;
    std::function<void()> m_backAction;
    std::optional<Color> m_barTintColor;
    std::shared_ptr<graphics::Image> m_backgroundImage;
    bool m_translucent = true;
    Color m_titleColor = Color::black();
    graphics::Font m_titleFont = graphics::Font::boldSystemFont(17);

    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Button> m_backButton;
    std::shared_ptr<View> m_titleView;
    std::shared_ptr<View> m_leftView;
    std::shared_ptr<View> m_rightView;
};

} // namespace ui
