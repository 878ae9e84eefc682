#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class TabBar;
class TabBarController;

// Told when the user touches a tab of the tab bar's own buttons (not on selection by code).
class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool shouldSelectViewController(TabBarController& /*tabBarController*/,
                                            ViewController& /*viewController*/) {
        return true;
    }
    virtual void didSelectViewController(TabBarController& /*tabBarController*/,
                                         ViewController& /*viewController*/) {}
};

// Tabs of controllers with a tab bar at the bottom. The tabs are this controller's
// children, so a subclass may add them itself; the selected one's view fills the screen
// under the bar. Switching tabs sends the appearance calls in ViewController's order.
class TabBarController : public ViewController {
public:
    TabBarController();
    ~TabBarController() override;

    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const {
        return childViewControllers();
    }

    int selectedIndex() const { return m_selectedIndex; }
    // An index outside the tabs changes nothing.
    virtual void setSelectedIndex(int index);
    std::shared_ptr<ViewController> selectedViewController() const;
    void setSelectedViewController(const std::shared_ptr<ViewController>& controller);

    std::shared_ptr<TabBar> tabBar();

    template <class T> void setDelegate(const std::shared_ptr<T>& delegate) {
        m_delegate = std::dynamic_pointer_cast<TabBarControllerDelegate>(delegate);
    }
    std::shared_ptr<TabBarControllerDelegate> delegate() const { return m_delegate.lock(); }

    // Hides the tab bar while the selected tab asks for it (a stack with a controller that
    // hides the bottom bar when pushed); navigation controllers call this on changes.
    void updateTabBarVisibility();

    void loadView() override;

protected:
    void prepareForAppearance() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    void childrenDidChange() override;

private:
    void userSelected(int index);
    void showSelected();
    std::shared_ptr<ViewController> shownController() const { return m_shown.lock(); }

    int m_selectedIndex = 0;
    bool m_replacing = false;
    std::shared_ptr<TabBar> m_tabBar;
    std::weak_ptr<ViewController> m_shown;
    std::weak_ptr<TabBarControllerDelegate> m_delegate;
};

} // namespace ui
