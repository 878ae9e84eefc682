/*
 * Builds the no-network banner as a custom button, 44 points high and 20 points below the root
 * view's top, with a prompt picture at its left.
 */
#include "common/widgets/OfflineBanner.h"

#include "platform/graphics/Image.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <string>

namespace school {

std::shared_ptr<ui::Button> OfflineBanner::create(double width) {
    auto tip = ui::Button::create(ui::ButtonType::Custom, {0, 20, width, kHeight});
    tip->setBackgroundColor(ui::Color::rgb(255, 246, 223));
    tip->setTitle(std::string(kText));
    tip->setTitleColor(ui::Color::black());
    tip->titleLabel()->setFont(ui::Font::systemFont(13));
    tip->setContentHorizontalAlignment(ui::ContentHorizontalAlignment::Left);
    // The text starts right of the prompt picture.
    tip->setTitleEdgeInsets({0, 40, 0, 0});
    // The picture spans x 10 to 30, so the title inset of 40 leaves 10 points before the text.
    auto prompt = ui::ImageView::create({10, 12, 20, 20});
    prompt->setImage(graphics::Image::named("ic_prompt.png"));
    tip->addSubview(prompt);
    return tip;
}

} // namespace school
