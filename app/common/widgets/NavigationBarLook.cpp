/*
 * Reads, defaults and writes the four parts of a navigation bar's look. of() and applyTo() touch
 * the same four bar properties, so applying a look read earlier restores it.
 */
#include "common/widgets/NavigationBarLook.h"

#include "platform/graphics/Image.h"
#include "platform/ui/NavigationBar.h"

namespace school {

NavigationBarLook NavigationBarLook::of(const ui::NavigationBar& bar) {
    return {bar.backgroundImage(), bar.barTintColor(), bar.titleColor(), bar.tintColor()};
}

NavigationBarLook NavigationBarLook::plain() {
    return {nullptr, std::nullopt, graphics::Color::black(), graphics::Color::rgb(0, 122, 255)};
}

void NavigationBarLook::applyTo(ui::NavigationBar& bar) const {
    bar.setBackgroundImage(backgroundImage);
    bar.setBarTintColor(barTintColor);
    bar.setTitleColor(titleColor);
    bar.setTintColor(tintColor);
}

} // namespace school
