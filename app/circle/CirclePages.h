#pragma once

#include <memory>

namespace ui {
class NavigationController;
}

namespace school {

class YMTextData;

// The circle's own pages that the circle tab opens from a row, in one place so that the tab
// does not build them itself. Each pushes, animated, with the bottom bar hidden; a null stack
// opens nothing.
struct CirclePages {
    CirclePages() = delete;

    // The detail page of a post: its praise and comments, given the row's layout data.
    static void detail(const std::shared_ptr<ui::NavigationController>& nav,
                       const std::shared_ptr<YMTextData>& data);
};

} // namespace school
