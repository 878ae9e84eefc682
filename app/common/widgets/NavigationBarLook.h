#pragma once

#include "platform/graphics/Color.h"

#include <memory>
#include <optional>

namespace graphics {
class Image;
}
namespace ui {
class NavigationBar;
}

namespace school {

// What a screen may change of its stack's navigation bar: its fill, its background picture, and
// the colours of its title and of its back arrow and buttons. A screen with a look of its own
// keeps the bar's look from before it showed and puts it back when it leaves, so the screens
// under it and after it keep theirs.
struct NavigationBarLook {
    std::shared_ptr<graphics::Image> backgroundImage;
    std::optional<graphics::Color> barTintColor;
    graphics::Color titleColor;
    graphics::Color tintColor;

    // The bar's look as it is now.
    static NavigationBarLook of(const ui::NavigationBar& bar);
    // The platform's light bar without a picture: a black title and blue buttons on light grey.
    static NavigationBarLook plain();
    void applyTo(ui::NavigationBar& bar) const;
};

} // namespace school
