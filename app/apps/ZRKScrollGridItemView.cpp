/*
 * Lays out one grid cell. The first layout builds the icon button (the item's custom one when
 * given) and the title label, and every later layout resizes, recentres and refills them from the
 * current item. A tap goes from the button, through a weakly captured cell, to buttonPressed and
 * on to the item's perform().
 */
#include "apps/ZRKScrollGridItemView.h"

#include "apps/ZRKScrollGridItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

#include <algorithm>

namespace school {

ZRKScrollGridItemView::ZRKScrollGridItemView(std::shared_ptr<ZRKScrollGridItem> item)
    : m_item(std::move(item)) {}

// The button, its tap handler and its tag stay from the first layout; only the image, size, title
// and title colour follow the new item.
void ZRKScrollGridItemView::setItem(std::shared_ptr<ZRKScrollGridItem> item) {
    m_item = std::move(item);
    setNeedsLayout();
}

void ZRKScrollGridItemView::buttonPressed() {
    // The item may run code that drops the grid and this cell with it.
    if (auto item = m_item) item->perform();
}

// Empty until the first layout has made both views. Example: a 100 by 120 cell, a 60 wide button
// at y 20 and a 94 wide title ending at y 75 give 94 by 55, placed at x 3, y 32.5.
ui::Rect ZRKScrollGridItemView::vaildRect() const {
    if (!m_button || !m_titleView) return {};
    const ui::Rect button = m_button->frame();
    const ui::Rect title = m_titleView->frame();
    const double w = std::max(button.width(), title.width());
    const double h = title.maxY() - button.y();
    const ui::Rect cell = bounds();
    return {(cell.width() - w) / 2, (cell.height() - h) / 2, w, h};
}

void ZRKScrollGridItemView::layoutSubviews() {
    ui::Control::layoutSubviews();
    if (!m_item) return;
    // Only the width sets the square icon's side; a side of 50 becomes 60 when the cell is
    // selected.
    double side = m_item->imageSize.width;
    if (isSelected()) side *= 1.2;
    if (!m_button) {
        m_button = m_item->customButton ? m_item->customButton : ui::Button::create(ui::ButtonType::Custom);
        std::weak_ptr<ZRKScrollGridItemView> weak =
            std::static_pointer_cast<ZRKScrollGridItemView>(shared_from_this());
        // The cell owns the button, so a strong capture of the cell here would keep both alive.
        m_button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
            if (auto self = weak.lock()) self->buttonPressed();
        });
        m_button->setTag(static_cast<int>(m_item->tag));
    }
    if (m_item->image) m_button->setBackgroundImage(m_item->image, ui::ControlState::Normal);
    const double cellWidth = bounds().width();
    m_button->setFrame({0, 0, side, side});
    m_button->setCenter({cellWidth / 2, cellWidth / 2});
    addSubview(m_button);

    const ui::Rect button = m_button->frame();
    if (!m_titleView) {
        m_titleView = std::make_shared<ui::Label>(ui::Rect{3, button.maxY() - 5, cellWidth - 6, 16});
        m_titleView->setFont(graphics::Font::systemFont(13));
        m_titleView->setTextAlignment(graphics::TextAlignment::Center);
        m_titleView->setBackgroundColor(ui::Color::clear());
    }
    // The title overlaps the icon's lower edge by more on wider screens.
    const double screenWidth = ui::Screen::main().bounds().width();
    // Example: a 375 wide screen and a button from y 20 to 80 put the title's top at 80 - 5 -
    // 23.4375 = 51.5625.
    m_titleView->setFrame(
        {3, button.y() + button.height() - 5 - 20 * (screenWidth / 320), cellWidth - 6, 16});
    m_titleView->setText(m_item->title);
    if (m_item->titleColor) m_titleView->setTextColor(*m_item->titleColor);
    addSubview(m_titleView);
    setBackgroundColor(ui::Color::clear());
}

} // namespace school
