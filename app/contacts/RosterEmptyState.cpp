#include "contacts/RosterEmptyState.h"

#include "platform/graphics/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableView.h"

namespace school {

void RosterEmptyState::show(ui::TableView& table) {
    if (m_imageView) return;
    const double width = ui::Screen::main().size().width;
    const double s = width / 320;
    const double side = kPictureSide * s;
    m_imageView = ui::ImageView::create({width / 2 - side / 2, 119 * s - side / 2, side, side});
    m_imageView->setImage(graphics::Image::named(m_picture));
    m_label = ui::Label::create({0, 217 * s, width, 15 * s});
    m_label->setTextAlignment(ui::TextAlignment::Center);
    m_label->setTextColor(ui::Color::lightGray());
    m_label->setFont(ui::Font::systemFont(15));
    m_label->setText(m_text);
    table.insertSubview(m_label, 0);
    table.insertSubview(m_imageView, 0);
}

void RosterEmptyState::hide() {
    if (m_imageView) m_imageView->removeFromSuperview();
    if (m_label) m_label->removeFromSuperview();
    m_imageView.reset();
    m_label.reset();
}

} // namespace school
