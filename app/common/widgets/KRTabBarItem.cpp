/*
 * Tab buttons and their badges. A KRTabBarItem observes a platform TabBarItem and copies its
 * title, pictures and badge value whenever any of them changes. Fonts, colours and the tab count
 * pass through the button to the badge, which uses the count to place itself. Layout puts the
 * picture a fixed distance from the top and the title at the bottom.
 */
#include "common/widgets/KRTabBarItem.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace school {

KRTabBarBadge::KRTabBarBadge(const ui::Rect& frame) : ui::Button(ui::ButtonType::Custom, frame) {
    // The badge stays hidden and ignores touches until setBadgeValue gives it a value, so touches
    // fall through to the tab.
    setUserInteractionEnabled(false);
    setHidden(true);
    setBackgroundImage(badgeImage());
    setTitleColor(ui::Color::white());
    titleLabel()->setFont(m_badgeTitleFont);
}

std::shared_ptr<graphics::Image> KRTabBarBadge::badgeImage() {
    auto picture = graphics::Image::named("tabbar_badge");
    const ui::Size size = picture->size();
    return picture->stretchable(size.width / 2, size.height / 2);
}

void KRTabBarBadge::setBadgeTitleFont(const graphics::Font& font) {
    m_badgeTitleFont = font;
    titleLabel()->setFont(font);
}

void KRTabBarBadge::setBadgeValue(std::optional<std::string> value) {
    m_badgeValue = std::move(value);
    setHidden(!m_badgeValue);
    if (!m_badgeValue) return;
    setTitle(*m_badgeValue);
    // The empty text keeps this 12 by 12 dot. Other text gets 5 points each side but is never
    // narrower than the picture: text 7 points wide gives 17.
    ui::Size size{12, 12};
    if (!m_badgeValue->empty()) {
        const ui::Size picture = badgeImage()->size();
        size.width =
            std::max(picture.width, graphics::TextLayout::width(*m_badgeValue, m_badgeTitleFont) + 10);
        size.height = picture.height;
    }
    // Near the top right of the tab's picture, by the width of one tab on this screen.
    const double tabWidth =
        m_tabBarItemCount > 0 ? ui::Screen::main().size().width / double(m_tabBarItemCount) : 0;
    // The frame is in the button's coordinates. Example: a 375-point screen with 5 tabs gives tabs
    // 75 wide and x = 75 * 58 / 375 * 4 = 46.4; a count of 0 puts the badge at x 0.
    setFrame({tabWidth * 58 / 375 * 4, 2, size.width, size.height});
}

KRTabBarItem::KRTabBarItem(const ui::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame), m_tabBarBadge(std::make_shared<KRTabBarBadge>()) {
    imageView()->setContentMode(ui::ContentMode::ScaleAspectFit);
    titleLabel()->setTextAlignment(graphics::TextAlignment::Center);
    addSubview(m_tabBarBadge);
}

KRTabBarItem::~KRTabBarItem() {
    // Stops the item from calling back into a destroyed button.
    if (m_tabBarItem) m_tabBarItem->removeObserver(this);
}

void KRTabBarItem::setTabBarItem(std::shared_ptr<ui::TabBarItem> item) {
    if (m_tabBarItem) m_tabBarItem->removeObserver(this);
    m_tabBarItem = std::move(item);
    if (!m_tabBarItem) return;
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    // The old item's observer is removed first and the closure holds the button weakly, so only
    // the current item drives the button and it does not keep the button alive.
    m_tabBarItem->addObserver(shared_from_this(), [weak](ui::TabBarItem&, const std::string&) {
        // Whatever changed, all four are copied again.
        if (auto self = std::static_pointer_cast<KRTabBarItem>(weak.lock())) self->copyFromTabBarItem();
    });
    copyFromTabBarItem();
}

void KRTabBarItem::copyFromTabBarItem() {
    if (!m_tabBarItem) return;
    setTitle(m_tabBarItem->title());
    setImage(m_tabBarItem->image(), ui::ControlState::Normal);
    setImage(m_tabBarItem->selectedImage(), ui::ControlState::Selected);
    m_tabBarBadge->setBadgeValue(m_tabBarItem->badgeValue());
    setNeedsLayout();
}

void KRTabBarItem::setItemTitleFont(const graphics::Font& font) {
    titleLabel()->setFont(font);
    setNeedsLayout();
}

void KRTabBarItem::setItemTitleColor(const graphics::Color& color) {
    setTitleColor(color, ui::ControlState::Normal);
}

void KRTabBarItem::setSelectedItemTitleColor(const graphics::Color& color) {
    setTitleColor(color, ui::ControlState::Selected);
}

void KRTabBarItem::setBadgeTitleFont(const graphics::Font& font) {
    m_tabBarBadge->setBadgeTitleFont(font);
}

void KRTabBarItem::setTabBarItemCount(std::int64_t count) {
    m_tabBarItemCount = count;
    m_tabBarBadge->setTabBarItemCount(count);
}

void KRTabBarItem::setHighlighted(bool /*highlighted*/) {}

// The picture near the top and the title 3 points above the bottom; a picture taller than
// the bar (the raised centre tab) stands alone, 13 points below the top.
void KRTabBarItem::layoutSubviews() {
    ui::Button::layoutSubviews();
    const ui::Rect b = bounds();
    auto title = titleLabel();
    title->sizeToFit();
    const double h = title->frame().height();
    auto picture = image(ui::ControlState::Normal);
    const ui::Size p = picture ? picture->size() : ui::Size{0, 0};
    if (p.width == 0 || p.height == 0) {
        // With no picture, the picture view is centred in the space above the title.
        imageView()->setCenter({b.width() / 2, (b.height() - h) / 2});
    } else {
        imageView()->setCenter({b.width() / 2, p.height > 49 ? 13.0 : 16.0});
    }
    // A zero frame leaves the raised tab's title with no size, so it shows no text; the centring
    // below only moves that empty frame.
    if (p.height > 49) title->setFrame({});
    title->setCenter({b.width() / 2, b.height() - 3 - h / 2});
}

} // namespace school
