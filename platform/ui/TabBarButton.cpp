/*
 * Builds a button from a picture, a title and a badge holding a label, none of which take touches
 * themselves, and refills them from the item in update. update runs on construction, on every
 * control state change, and on every item change once observeItem has bound the button. Layout
 * stacks the picture over a title set 2 points above the bottom and puts the badge near the
 * picture's top right.
 */
#include "platform/ui/TabBarButton.h"

#include "platform/graphics/Image.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kBadgeHeight = 18;
constexpr double kEmptyBadgeSize = 10;
const graphics::Font kBadgeFont = graphics::Font::systemFont(13);
} // namespace

TabBarButton::TabBarButton(std::shared_ptr<TabBarItem> item) : m_item(std::move(item)) {
    m_image = std::make_shared<ImageView>();
    m_image->setContentMode(ContentMode::Center);
    m_image->setUserInteractionEnabled(false);
    m_title = std::make_shared<Label>();
    m_title->setFont(graphics::Font::systemFont(10));
    m_title->setTextAlignment(graphics::TextAlignment::Center);
    m_title->setUserInteractionEnabled(false);
    m_badge = View::create();
    m_badge->setBackgroundColor(Color::rgb(255, 59, 48));
    m_badge->setUserInteractionEnabled(false);
    m_badgeLabel = std::make_shared<Label>();
    m_badgeLabel->setFont(kBadgeFont);
    m_badgeLabel->setTextColor(Color::white());
    m_badgeLabel->setTextAlignment(graphics::TextAlignment::Center);
    m_badge->addSubview(m_badgeLabel);
    addSubview(m_image);
    addSubview(m_title);
    addSubview(m_badge);
    update();
}

TabBarButton::~TabBarButton() {
    if (m_item) m_item->removeObserver(this);
}

void TabBarButton::observeItem() {
    // weak_from_this is empty until a shared_ptr owns the button, so a call from the constructor
    // would bind nothing.
    auto self = weak_from_this().lock();
    if (!self || !m_item) return;
    std::weak_ptr<Responder> weak = self;
    // The owner is the button itself, so the item drops the observer once the button is freed, and
    // the destructor's removeObserver(this) matches its key.
    m_item->addObserver(std::static_pointer_cast<void>(std::static_pointer_cast<TabBarButton>(self)),
                        [weak](TabBarItem&, const std::string&) {
                            if (auto button = std::static_pointer_cast<TabBarButton>(weak.lock()))
                                button->update();
                        });
}

void TabBarButton::update() {
    if (!m_item) return;
    m_title->setText(m_item->title());
    const auto& appearance = TabBarItem::appearance();
    m_title->setTextColor(isSelected() ? appearance.selectedTitleColor : appearance.titleColor);
    // Falls back to the plain picture when the button is selected but the item has no selected
    // picture.
    auto image = isSelected() && m_item->selectedImage() ? m_item->selectedImage() : m_item->image();
    m_image->setImage(image);
    const auto& badge = m_item->badgeValue();
    m_badge->setHidden(!badge.has_value());
    m_badgeLabel->setText(badge.value_or(""));
    setNeedsLayout();
}

void TabBarButton::layoutSubviews() {
    const Rect b = bounds();
    const auto image = m_image->image();
    const bool hasTitle = !m_title->text().empty();
    const double titleHeight = hasTitle ? m_title->sizeThatFits({b.width(), b.height()}).height : 0;
    Size imageSize = image ? image->size() : Size{};
    imageSize.width = std::min(imageSize.width, b.width());
    imageSize.height = std::min(imageSize.height, b.height());
    // With a title, the picture is centred in the space above it but never less than 2 points from
    // the top. Example: height 49, title 12 and picture 30 give (49 - 12 - 2 - 30) / 2 = 2.5.
    const double imageTop = hasTitle ? std::max(2.0, (b.height() - titleHeight - 2 - imageSize.height) / 2)
                                     : (b.height() - imageSize.height) / 2;
    m_image->setFrame({(b.width() - imageSize.width) / 2, imageTop, imageSize.width, imageSize.height});
    m_title->setFrame({0, b.height() - 2 - titleHeight, b.width(), titleHeight});

    const std::string value = m_item ? m_item->badgeValue().value_or("") : "";
    // A missing or empty value gives a 10 point dot. Text gives a pill at least 18 wide; for
    // example, text 22 wide gives 32.
    double w = kEmptyBadgeSize, h = kEmptyBadgeSize;
    if (!value.empty()) {
        w = std::max(kBadgeHeight, graphics::TextLayout::width(value, kBadgeFont) + 10);
        h = kBadgeHeight;
    }
    // At the top right of the picture.
    const double x = b.width() / 2 + std::max(imageSize.width, 20.0) / 2 - 6;
    m_badge->setFrame({x, 2, w, h});
    m_badge->setCornerRadius(h / 2);
    m_badgeLabel->setFrame({0, 0, w, h});
}

bool TabBarButton::isOwnPart(const View& subview) const {
    return &subview == m_image.get() || &subview == m_title.get() || &subview == m_badge.get();
}

std::vector<std::string> TabBarButton::texts() const {
    std::vector<std::string> out;
    if (!m_title->text().empty()) out.push_back(m_title->text());
    return out;
}

void TabBarButton::describeState(std::vector<std::string>& out) const {
    Control::describeState(out);
    if (m_item && m_item->badgeValue()) out.push_back("badge=" + *m_item->badgeValue());
}

} // namespace ui
