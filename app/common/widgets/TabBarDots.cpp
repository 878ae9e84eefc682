/*
 * Shows or removes a red dot on a tab bar, found again by its tag 101 + index. Showing first
 * removes any dot with that tag, so repeated calls leave a single dot per index.
 */
#include "common/widgets/TabBarDots.h"

#include "platform/ui/TabBar.h"

#include <cmath>
#include <memory>
#include <vector>

namespace school {

namespace {
constexpr int kDotTagBase = 101;
constexpr double kDotSize = 10;
// The dots are placed for the five tabs of the main screen, whatever the bar holds.
constexpr double kTabs = 5;
} // namespace

void showBadgeOnItemIndex(ui::TabBar& tabBar, int index) {
    removeBadgeOnItemIndex(tabBar, index);
    const ui::Rect b = tabBar.frame();
    // Example for a bar 375 by 49 and index 1: x = ceil(375 × 1.67 / 5) = ceil(125.25) = 126, y =
    // ceil(4.9) = 5.
    auto dot = ui::View::create(
        {std::ceil(b.width() * (index + 0.67) / kTabs), std::ceil(b.height() * 0.1), kDotSize, kDotSize});
    dot->setTag(kDotTagBase + index);
    dot->setBackgroundColor(ui::Color::red());
    dot->setCornerRadius(kDotSize / 2);
    tabBar.addSubview(dot);
}

void hideBadgeOnItemIndex(ui::TabBar& tabBar, int index) {
    removeBadgeOnItemIndex(tabBar, index);
}

void removeBadgeOnItemIndex(ui::TabBar& tabBar, int index) {
    // Loops over a copy, since removing a subview changes the bar's own list; every view with the
    // tag is removed, not just the first.
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(tabBar.subviews())) {
        if (sub->tag() == kDotTagBase + index) sub->removeFromSuperview();
    }
}

} // namespace school
