#include "circle/CirclePages.h"

#include "circle/DetailViewController.h"
#include "circle/YMTextData.h"
#include "platform/ui/NavigationController.h"

namespace school {

void CirclePages::detail(const std::shared_ptr<ui::NavigationController>& nav,
                         const std::shared_ptr<YMTextData>& data) {
    if (!nav || !data) return;
    auto page = DetailViewController::create();
    // The page changes this very row; the list shows its changes when it is back.
    page->setShuoshuo(data);
    page->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(page, true);
}

} // namespace school
