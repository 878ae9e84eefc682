#pragma once

#include "platform/ui/NavigationController.h"

#include <memory>

namespace ui {
class BarButtonItem;
}

namespace school {

// The navigation controller of every stack: the bar with its background picture, white
// title and white bar buttons. On systems before 7.0 a pushed screen without a left button
// gets a small back button of its own.
class mainNavViewController : public ui::NavigationController {
public:
    mainNavViewController();
    explicit mainNavViewController(std::shared_ptr<ui::ViewController> root);

    void viewDidLoad() override;
    void pushViewController(std::shared_ptr<ui::ViewController> controller, bool animated) override;
    // A 20 by 20 button with "actionbar_back_ico.png" that calls back().
    std::shared_ptr<ui::BarButtonItem> customLeftBackButton();
    // Pops the top controller, animated.
    void back();
};

} // namespace school
