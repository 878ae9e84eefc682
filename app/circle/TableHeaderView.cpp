/*
 * Builds the feed's header band once through initWithFrame, which creates the object with
 * make_shared before build() runs, because build() takes a weak reference to it for the tap
 * handlers. Positions follow the main screen width W and the cover height P = W × 200 / 320. A tap
 * on the cover or on the head picture leads to a method that calls the matching callback when one
 * is set.
 */
#include "circle/TableHeaderView.h"

#include "circle/CirclePictures.h"
#include "common/storage/DataPacker.h"
#include "platform/core/Log.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace school {

std::shared_ptr<TableHeaderView> TableHeaderView::initWithFrame(const ui::Rect& frame) {
    auto header = std::make_shared<TableHeaderView>(Made{}, frame);
    header->build();
    return header;
}

TableHeaderView::TableHeaderView(Made, const ui::Rect& frame) : ui::View(frame) {}

void TableHeaderView::build() {
    const double W = ui::Screen::main().size().width;
    // On a 320-point screen P is 200; on a 375-point screen it is 234.375.
    const double P = W * 200 / 320;
    const double F = frame().width();
    // The reference is weak so that the gesture and button closures do not keep the header alive;
    // a tap after the header is gone does nothing.
    std::weak_ptr<TableHeaderView> weak = std::static_pointer_cast<TableHeaderView>(shared());

    // The cover starts 50 points above the header's top and is P high.
    backgroundView = ui::ImageView::create({0, -50, W, P});
    backgroundView->setBackgroundColor(ui::Color::clear());
    backgroundView->setImage(CirclePictures::named(DataPacker::isiPhone() ? CirclePictures::kCoverPhone
                                                                          : CirclePictures::kCoverPad));
    // Enabled so that the tap recognizer added below gets the cover's touches.
    backgroundView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>();
    tap->addTarget(weak, [weak](ui::GestureRecognizer&) {
        if (auto self = weak.lock()) self->changeBackImage();
    });
    backgroundView->addGestureRecognizer(tap);
    addSubview(backgroundView);

    // The shade is added after the cover, so it is drawn over the same rectangle.
    auto shade = ui::ImageView::create({0, -50, W, P});
    shade->setBackgroundColor(ui::Color::clear());
    shade->setImage(CirclePictures::named(CirclePictures::kShade));
    addSubview(shade);

    // The border is one point larger than the 67-point button and sits half a point left of it and
    // above it. With W = 320 and P = 200 the border is at (242.5, 109.5) and the button at (243,
    // 110).
    iconBorder = ui::View::create({W - 77.5, P - 90.5, 68, 68});
    addSubview(iconBorder);

    iconBtn = ui::Button::create(ui::ButtonType::Custom, {W - 77, P - 90, 67, 67});
    iconBtn->setBackgroundColor(ui::Color::clear());
    iconBtn->setBackgroundImage(CirclePictures::named(CirclePictures::kHeaderHead), ui::ControlState::Normal);
    iconBtn->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = weak.lock()) self->touchIconBtn();
    });
    iconBtn->setClipsToBounds(true);
    iconBtn->setBorderWidth(2.0);
    iconBtn->setBorderColor(ui::Color::white());
    addSubview(iconBtn);

    // The name is placed by the header's own width F, not by W. With F = 320 it spans x 60 to 240,
    // right-aligned, ending just left of the head picture.
    nameLb = ui::Label::create({F - 260, P - 75, 180, 20});
    nameLb->setTextAlignment(ui::TextAlignment::Right);
    nameLb->setLineBreakMode(ui::LineBreakMode::TruncateMiddle);
    nameLb->setFont(graphics::Font::boldSystemFont(16));
    nameLb->setTextColor(ui::Color::white());
    // The layer's shadow, which the glyphs cast.
    nameLb->setShadowColor(ui::Color::black());
    nameLb->setTextShadowOffset({0, 1});
    nameLb->setShadowOffset({0, 1});
    nameLb->setShadowRadius(1.0);
    nameLb->setShadowOpacity(1.0);
    addSubview(nameLb);
}

void TableHeaderView::changeBackImage() {
    core::Log::line(kCoverTappedLog);
    // The delegate field is not consulted; only the callback is called, and nothing happens when
    // it is unset.
    if (changeBackgroundImageBlock) changeBackgroundImageBlock(*this);
}

void TableHeaderView::touchIconBtn() {
    if (clickHeadImgBlock) clickHeadImgBlock(*this);
}

} // namespace school
