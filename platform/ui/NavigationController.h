#pragma once

#include "platform/ui/ViewController.h"

#include <memory>
#include <vector>

namespace ui {

class NavigationBar;

// A stack of controllers with a bar at the top. Pushing slides the new controller's view
// in from the right and popping slides it out, in 0.35 s on the run loop's clock (at once
// when not animated); the appearance calls follow ViewController's order. The bar shows
// the top controller's navigation item, with a back arrow when there is a controller to
// go back to and the item has no left button.
//
// While the stack holds a controller that hides the bottom bar when pushed, the tab bar
// of the enclosing tab bar controller is hidden.
class NavigationController : public ViewController {
public:
    NavigationController();
    explicit NavigationController(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    // A controller already in the stack is not pushed again.
    virtual void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    // Pops the top controller unless it is the root; returns it.
    virtual std::shared_ptr<ViewController> popViewController(bool animated);
    // Returns the popped controllers, bottom first.
    virtual std::vector<std::shared_ptr<ViewController>> popToRootViewController(bool animated);
    virtual std::vector<std::shared_ptr<ViewController>>
    popToViewController(const std::shared_ptr<ViewController>& controller, bool animated);
    virtual void setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                    bool animated = false);

    // Bottom (root) first.
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return m_stack; }
    std::shared_ptr<ViewController> topViewController() const;
    // The top controller, or what it presents.
    std::shared_ptr<ViewController> visibleViewController() const;

    std::shared_ptr<NavigationBar> navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    // A push or pop is still sliding.
    bool isTransitioning() const { return m_transition.active; }

    void loadView() override;

protected:
    void prepareForAppearance() override;
    std::vector<std::shared_ptr<ViewController>> childrenForAppearance() const override;
    bool wantsBottomBarHidden() const override;

private:
    // Shows `to` in place of the view on screen; `leaving` are the controllers that go.
    void transition(std::shared_ptr<ViewController> to, std::vector<std::shared_ptr<ViewController>> leaving,
                    bool animated, bool forward);
    void completeTransition();
    void stackDidChange();
    void adopt(const std::shared_ptr<ViewController>& controller);
    std::shared_ptr<ViewController> shownController() const { return m_shown.lock(); }
    // Where a child's view stands: the whole container, or below the bar when the child's
    // view does not extend under it.
    graphics::Rect frameFor(const ViewController& controller);

    std::vector<std::shared_ptr<ViewController>> m_stack;
    std::shared_ptr<NavigationBar> m_bar;
    bool m_barHidden = false;
    // The controller whose view is in the container (the top, once transitions end).
    std::weak_ptr<ViewController> m_shown;

    struct Transition {
        bool active = false;
        std::shared_ptr<ViewController> from;
        std::shared_ptr<ViewController> to;
        std::vector<std::shared_ptr<ViewController>> leaving;
        bool onScreen = false;
        std::shared_ptr<int> token;
    };
    Transition m_transition;
};

} // namespace ui
