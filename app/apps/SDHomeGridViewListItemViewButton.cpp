/*
 * The face of a tile: grey, 12-point, centred titles, with a layout that places the icon and the
 * title at fixed fractions of the button's height after the base layout has run.
 */
#include "apps/SDHomeGridViewListItemViewButton.h"

namespace school {

SDHomeGridViewListItemViewButton::SDHomeGridViewListItemViewButton(const ui::Rect& frame)
    : ui::Button(ui::ButtonType::Custom, frame) {
    setTitleColor(ui::Color::gray(), ui::ControlState::Normal);
    titleLabel()->setFont(graphics::Font::systemFont(12));
    titleLabel()->setTextAlignment(graphics::TextAlignment::Center);
}

ui::Rect SDHomeGridViewListItemViewButton::imageRect() const {
    const double w = bounds().width();
    const double h = bounds().height();
    // Example: an 80 by 88 button gives a 26.4 square icon at x 26.8, y 26.4.
    return {(w - 0.3 * h) / 2, 0.3 * h, 0.3 * h, 0.3 * h};
}

ui::Rect SDHomeGridViewListItemViewButton::titleRect() const {
    const double w = bounds().width();
    const double h = bounds().height();
    return {0, 0.6 * h, w, 0.3 * h};
}

void SDHomeGridViewListItemViewButton::layoutSubviews() {
    // The base layout runs first; the two frames then override whatever it placed.
    ui::Button::layoutSubviews();
    imageView()->setFrame(imageRect());
    titleLabel()->setFrame(titleRect());
}

} // namespace school
