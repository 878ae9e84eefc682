#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ViewControllerHooks.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ui {

// Edges of the screen a controller's view may extend to, under the bars.
namespace RectEdge {
enum : unsigned { None = 0, Top = 1 << 0, Left = 1 << 1, Bottom = 1 << 2, Right = 1 << 3, All = 0xF };
}

class NavigationController;
class NavigationItem;
class TabBarController;
class TabBarItem;
class View;

// Owns one screen's view and answers its life-cycle calls. The view is made on first
// access (loadView, then viewDidLoad). Containers (navigation and tab bar controllers)
// own their children and forward the appearance calls to the child that is on screen;
// children know their parent weakly.
//
// Appearance order for a transition from A to B (push, pop, tab switch, modal present):
//   A.viewWillDisappear - B.viewWillAppear ... the transition ... A.viewDidDisappear -
//   B.viewDidAppear. B's view is loaded (viewDidLoad) before B.viewWillAppear: on a push
//   or a presentation before A.viewWillDisappear too; a controller inside a container that
//   appears loads when its container makes it appear.
class ViewController : public Responder, public ViewControllerHooks {
public:
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };

    ViewController();
    ~ViewController() override;

    // --- The view
    // Loads the view when needed (loadView, then viewDidLoad).
    std::shared_ptr<View> view() override;
    bool isViewLoaded() const { return m_view != nullptr; }
    // Replaces the view; no viewDidLoad is called for a view set this way.
    void setView(std::shared_ptr<View> view);

    // Makes the view: by default a white view the size of the screen whose layout passes
    // call viewWillLayoutSubviews and viewDidLayoutSubviews. Overrides call setView().
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}

    Appearance appearance() const { return m_appearance; }
    // Between viewDidAppear and viewWillDisappear.
    bool isVisible() const { return m_appearance == Appearance::Appeared; }

    // For windows and containers: sends viewWillAppear / viewWillDisappear (once per
    // transition) and remembers the children to forward the matching "did" call to.
    void beginAppearanceTransition(bool appearing, bool animated) override;
    void endAppearanceTransition() override;

    // --- Items shown by the bars
    const std::string& title() const { return m_title; }
    // Also the title of the navigation item and of the tab bar item; the root of a
    // navigation stack titles its stack's tab.
    virtual void setTitle(std::string title);
    std::shared_ptr<NavigationItem> navigationItem();
    std::shared_ptr<TabBarItem> tabBarItem();
    void setTabBarItem(std::shared_ptr<TabBarItem> item);
    bool hidesBottomBarWhenPushed() const { return m_hidesBottomBarWhenPushed; }
    void setHidesBottomBarWhenPushed(bool hides) { m_hidesBottomBarWhenPushed = hides; }
    // Kept for the screens that switch it off; content is never inset automatically here.
    bool automaticallyAdjustsScrollViewInsets() const { return m_adjustsScrollViewInsets; }
    void setAutomaticallyAdjustsScrollViewInsets(bool on) { m_adjustsScrollViewInsets = on; }
    // RectEdge bits; without Top, a navigation controller places the view below its bar.
    unsigned edgesForExtendedLayout() const { return m_edgesForExtendedLayout; }
    void setEdgesForExtendedLayout(unsigned edges) { m_edgesForExtendedLayout = edges; }

    // --- Containment
    std::shared_ptr<ViewController> parentViewController() const;
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return m_children; }
    // Adds without touching views (the container places the child's view itself).
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    // The nearest navigation or tab bar controller above this one.
    std::shared_ptr<NavigationController> navigationController() const;
    std::shared_ptr<TabBarController> tabBarController() const;

    // --- Modal presentation
    // Covers the window with the controller's view, sliding up from the bottom in 0.35 s
    // when animated. The controller that presents is the root of this one's containers.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    // Dismisses what this controller presents, or, when it presents nothing, itself.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return m_presented; }
    std::shared_ptr<ViewController> presentingViewController() const { return m_presenting.lock(); }

    Responder* nextResponder() const override;

    template <class T> std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

    // Length of the push, pop and modal transitions.
    static constexpr double kTransitionDuration = 0.35;

protected:
    // A plain view whose layout passes call viewWillLayoutSubviews and viewDidLayoutSubviews
    // (what the default loadView makes; containers make theirs with it too).
    std::shared_ptr<View> makeRootView(const graphics::Rect& frame);
    // Before the view appears: containers put their visible child's view in place.
    virtual void prepareForAppearance() {}
    // The children that appear and disappear with this controller.
    virtual std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const { return {}; }
    // After addChildViewController / removeFromParentViewController.
    virtual void childrenDidChange() {}
    // Whether the tab bar is to be hidden while this controller is shown in a tab.
    virtual bool wantsBottomBarHidden() const { return false; }
    friend class TabBarController;

private:
    void detachChild(ViewController* child);
    ViewController* rootContainer();

    std::shared_ptr<View> m_view;
    bool m_loadingView = false;
    Appearance m_appearance = Appearance::Disappeared;
    bool m_appearanceAnimated = false;
    std::vector<std::weak_ptr<ViewController>> m_forwardedChildren;

    std::string m_title;
    std::shared_ptr<NavigationItem> m_navigationItem;
    std::shared_ptr<TabBarItem> m_tabBarItem;
    bool m_hidesBottomBarWhenPushed = false;
    bool m_adjustsScrollViewInsets = true;
    unsigned m_edgesForExtendedLayout = RectEdge::All;

    // The parent clears this when it lets the child go or is destroyed.
    ViewController* m_parent = nullptr;
    std::vector<std::shared_ptr<ViewController>> m_children;

    std::shared_ptr<ViewController> m_presented;
    std::weak_ptr<ViewController> m_presenting;
};

} // namespace ui
