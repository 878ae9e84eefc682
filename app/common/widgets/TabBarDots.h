#pragma once

namespace ui {
class TabBar;
}

namespace school {

// Red dots on single tabs of the platform tab bar (the notice and circle marks): a 10 by 10
// circle tagged 101 + index, placed as for five tabs whatever the number of items, and
// lying above the bar's own views.
void showBadgeOnItemIndex(ui::TabBar& tabBar, int index);
void hideBadgeOnItemIndex(ui::TabBar& tabBar, int index);
void removeBadgeOnItemIndex(ui::TabBar& tabBar, int index);

} // namespace school
