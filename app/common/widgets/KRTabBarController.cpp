#include "common/widgets/KRTabBarController.h"

#include "common/session/Notifications.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"

namespace school {

KRTabBarController::KRTabBarController() = default;

KRTabBarController::~KRTabBarController() {
    // At the program's end the run loop (and its centre) may be gone before the screens.
    if (auto* loop = core::RunLoop::currentOrNull())
        foundation::NotificationCenter::of(*loop).removeObserver(this);
}

std::string KRTabBarController::shadowImageNameForScreenWidth(double width) {
    if (width == 375) return "375-1";
    if (width == 414) return "414-2";
    if (width == 768) return "tabBar_line_ipad";
    return "tabBar_line5";
}

void KRTabBarController::viewDidLoad() {
    ui::TabBarController::viewDidLoad();
    auto& look = ui::TabBar::appearance();
    look.backgroundImage = graphics::Image::named("tabBarbg_4");
    look.shadowImage = graphics::Image::named(shadowImageNameForScreenWidth(ui::Screen::main().size().width));

    makeKrTabBar();

    std::weak_ptr<ui::Responder> weak = weak_from_this();
    foundation::NotificationCenter::defaultCenter().addObserver(
        shared_from_this(), Notifications::kRemoveOriginControls, [weak](const foundation::Notification&) {
            if (auto self = std::static_pointer_cast<KRTabBarController>(weak.lock()))
                self->removeOriginControls();
        });
}

void KRTabBarController::makeKrTabBar() {
    if (m_krTabBar) return;
    auto bar = tabBar();
    m_krTabBar = std::make_shared<KRTabBar>(bar->bounds());
    m_krTabBar->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_krTabBar->setDelegate(sharedAs<KRTabBarController>());
    bar->addSubview(m_krTabBar);
}

// The tabs become this controller's children and buttons of the KRTabBar, in list order;
// the first is selected as soon as its button is added.
void KRTabBarController::setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers,
                                            bool /*animated*/) {
    auto keepAlive = shared_from_this();
    view();
    makeKrTabBar(); // also when a subclass set the tabs before the base's viewDidLoad ran
    for (auto& old : std::vector<std::shared_ptr<ui::ViewController>>(viewControllers()))
        old->removeFromParentViewController();
    m_krTabBar->removeAllTabBarItems();
    m_krTabBar->badgeTitleFont = badgeTitleFont;
    m_krTabBar->itemTitleFont = itemTitleFont;
    m_krTabBar->itemTitleColor = itemTitleColor;
    m_krTabBar->selectedItemTitleColor = selectedItemTitleColor;
    m_krTabBar->tabBarItemCount = std::int64_t(controllers.size());
    for (auto& controller : controllers) {
        if (!controller) continue;
        // Pictures are never tinted here, so the selected picture is shown as it is.
        addChildViewController(controller);
        m_krTabBar->addTabBarItem(controller->tabBarItem());
    }
    removeOriginControls();
}

void KRTabBarController::removeOriginControls() {
    if (!isViewLoaded()) return;
    auto bar = tabBar();
    for (auto& sub : std::vector<std::shared_ptr<ui::View>>(bar->subviews())) {
        if (std::dynamic_pointer_cast<ui::Control>(sub)) sub->removeFromSuperview();
    }
}

void KRTabBarController::tabBarDidSelectedItemFrom(KRTabBar& /*tabBar*/, std::int64_t /*from*/,
                                                   std::int64_t to) {
    setSelectedIndex(int(to));
}

void KRTabBarController::viewWillAppear(bool animated) {
    ui::TabBarController::viewWillAppear(animated);
    removeOriginControls();
}

void KRTabBarController::viewWillLayoutSubviews() {
    ui::TabBarController::viewWillLayoutSubviews();
    removeOriginControls();
}

} // namespace school
