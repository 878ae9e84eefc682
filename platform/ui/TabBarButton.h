#pragma once

#include "platform/ui/Control.h"

#include <memory>

namespace ui {

class ImageView;
class Label;
class TabBarItem;

// The tab bar's own button for one item: the item's picture (selected picture when
// selected) above its title, and its badge at the top right. It follows the item's changes.
class TabBarButton : public Control {
public:
    explicit TabBarButton(std::shared_ptr<TabBarItem> item);
    ~TabBarButton() override;

    std::shared_ptr<TabBarItem> item() const { return m_item; }
    std::shared_ptr<Label> titleLabel() const { return m_title; }
    std::shared_ptr<ImageView> imageView() const { return m_image; }
    // The badge (hidden without a badge value) and its text.
    std::shared_ptr<View> badgeView() const { return m_badge; }
    std::shared_ptr<Label> badgeLabel() const { return m_badgeLabel; }

    std::string className() const override { return "TabBarButton"; }
    void describeState(std::vector<std::string>& out) const override;
    bool isOwnPart(const View& subview) const override;
    std::vector<std::string> texts() const override;
    void layoutSubviews() override;

    // Binds to the item; call once the button is owned by a shared_ptr.
    void observeItem();

protected:
    void controlStateDidChange() override { update(); }

private:
    void update();

    std::shared_ptr<TabBarItem> m_item;
    std::shared_ptr<ImageView> m_image;
    std::shared_ptr<Label> m_title;
    std::shared_ptr<View> m_badge;
    std::shared_ptr<Label> m_badgeLabel;
};

} // namespace ui
