/*
 * Styles the navigation bar once its view loads. On systems below 7.0, each pushed screen other
 * than the root that sets no left button of its own gets a back button that pops it. The button's
 * action holds the controller weakly, so the button does not keep its stack alive and does nothing
 * once the controller is gone.
 */
#include "common/widgets/mainNavViewController.h"

#include "platform/graphics/Image.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"

namespace school {

mainNavViewController::mainNavViewController() = default;

mainNavViewController::mainNavViewController(std::shared_ptr<ui::ViewController> root)
    : ui::NavigationController(std::move(root)) {}

void mainNavViewController::viewDidLoad() {
    ui::NavigationController::viewDidLoad();
    auto bar = navigationBar();
    bar->setBackgroundImage(graphics::Image::named("navBarBack.png"));
    bar->setTranslucent(true);
    bar->setTitleColor(ui::Color::white());
    bar->setTitleFont(graphics::Font::systemFont(20));
    bar->setTintColor(ui::Color::white());
}

void mainNavViewController::pushViewController(std::shared_ptr<ui::ViewController> controller,
                                               bool animated) {
    ui::NavigationController::pushViewController(controller, animated);
    // Older systems draw no back arrow of the bar's look, so pushed screens get our own.
    if (!controller || ui::Screen::main().systemVersionNumber() >= 7.0) return;
    auto item = controller->navigationItem();
    // The new screen is already on the stack here, so a size of at least two means it is not the
    // root.
    if (!item->leftBarButtonItem() && viewControllers().size() >= 2)
        item->setLeftBarButtonItem(customLeftBackButton());
}

std::shared_ptr<ui::BarButtonItem> mainNavViewController::customLeftBackButton() {
    auto button = ui::Button::create(ui::ButtonType::Custom, {0, 0, 20, 20});
    button->setImage(graphics::Image::named("actionbar_back_ico.png"));
    // A weak capture avoids a cycle running from the controller through its bar item and closure
    // back to itself.
    std::weak_ptr<ui::Responder> weak = weak_from_this();
    button->addTarget(weak, ui::ControlEvent::TouchUpInside, [weak] {
        if (auto self = std::static_pointer_cast<mainNavViewController>(weak.lock())) self->back();
    });
    return ui::BarButtonItem::withCustomView(button);
}

void mainNavViewController::back() {
    popViewController(true);
}

} // namespace school
