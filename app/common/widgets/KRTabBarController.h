#pragma once

#include "common/widgets/KRTabBar.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/ui/TabBarController.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace school {

// The tab bar controller of the main screen: the platform's own tab buttons are removed and
// a KRTabBar is drawn over the platform bar instead (raised centre tab, numeric badges that
// follow each tab's tabBarItem badgeValue). Selecting happens on touch down only; a touch
// on the shown tab selects it again without popping its stack.
class KRTabBarController : public ui::TabBarController, public KRTabBarDelegate {
public:
    KRTabBarController();
    ~KRTabBarController() override;

    graphics::Color itemTitleColor = graphics::Color::rgb(117, 117, 117);
    graphics::Color selectedItemTitleColor = graphics::Color::rgb(3, 160, 255);
    graphics::Font itemTitleFont = graphics::Font::systemFont(10);
    graphics::Font badgeTitleFont = graphics::Font::systemFont(11);

    // Made when the view loads.
    const std::shared_ptr<KRTabBar>& krTabBar() const { return m_krTabBar; }

    void setViewControllers(std::vector<std::shared_ptr<ui::ViewController>> controllers,
                            bool animated = false) override;
    // Takes the platform's own tab buttons (its controls) out of the tab bar; the KRTabBar
    // and the red dots stay. Also run on the notification "removeOriginControls".
    void removeOriginControls();

    void tabBarDidSelectedItemFrom(KRTabBar& tabBar, std::int64_t from, std::int64_t to) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    // The shadow line picture of the tab bar for a screen of that width in points.
    static std::string shadowImageNameForScreenWidth(double width);

private:
    void makeKrTabBar();

    std::shared_ptr<KRTabBar> m_krTabBar;
};

} // namespace school
