/*
 * Keeps a stack of child controllers and shows the top one's view in its container, below a
 * NavigationBar that is created on first use. Each stack operation first finishes any pending
 * transition, then edits m_stack. It then calls stackDidChange, which feeds the bar the stack's
 * navigation items and refreshes the tab bar, and finally transition. transition inserts the new
 * view and sends the begin-appearance calls, then finishes at once or leaves completeTransition to
 * an animation's completion. completeTransition puts frames at rest, takes the old view out,
 * detaches the leaving controllers and sends the end-appearance calls. m_shown weakly names the
 * child whose view is in the container.
 */
#include "platform/ui/NavigationController.h"

#include "platform/core/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

namespace {
constexpr double kNavigationBarHeight = 44;

// Matches by pointer identity.
bool contains(const std::vector<std::shared_ptr<ViewController>>& list, const ViewController* vc) {
    return std::any_of(list.begin(), list.end(), [vc](const auto& c) { return c.get() == vc; });
}
} // namespace

NavigationController::NavigationController() = default;

NavigationController::NavigationController(std::shared_ptr<ViewController> root) {
    if (!root) return;
    adopt(root);
    m_stack.push_back(root);
    // The navigation controller's tab item takes the root's title when its own title is empty.
    if (tabBarItem()->title().empty()) tabBarItem()->setTitle(root->title());
}

NavigationController::~NavigationController() = default;

void NavigationController::adopt(const std::shared_ptr<ViewController>& controller) {
    // Controllers that are already children, such as those kept by setViewControllers, are not
    // added again.
    if (controller->parentViewController().get() != this) addChildViewController(controller);
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return m_stack.empty() ? nullptr : m_stack.back();
}

std::shared_ptr<ViewController> NavigationController::visibleViewController() const {
    auto top = topViewController();
    // Looks through a single level of presentation only.
    if (top && top->presentedViewController()) return top->presentedViewController();
    return top;
}

// --- Stack operations

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller, bool animated) {
    if (!controller) return;
    if (contains(m_stack, controller.get())) {
        core::Log::line("Warning: pushing a view controller that is already in the navigation stack");
        return;
    }
    // A second tap during the slide would stack a second screen (or pop past the one shown):
    // an animated push or pop is refused while one slides. One without animation is the
    // code's own step and finishes the slide first.
    if (m_transition.active && animated) return;
    // Settles the earlier transition's views and appearance calls before the stack and m_shown
    // change again.
    completeTransition();
    adopt(controller);
    m_stack.push_back(controller);
    stackDidChange();
    // The first controller on an empty stack is never animated.
    transition(controller, {}, animated && m_stack.size() > 1, true);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    // The root is never popped: a stack of one returns null.
    if (m_stack.size() < 2 || (m_transition.active && animated)) return nullptr;
    completeTransition();
    auto top = m_stack.back();
    m_stack.pop_back();
    stackDidChange();
    // The popped controller goes in the leaving list, so it is detached from this parent only when
    // the transition completes.
    transition(m_stack.back(), {top}, animated, false);
    return top;
}

std::vector<std::shared_ptr<ViewController>> NavigationController::popToRootViewController(bool animated) {
    if (m_stack.empty()) return {};
    return popToViewController(m_stack.front(), animated);
}

std::vector<std::shared_ptr<ViewController>>
NavigationController::popToViewController(const std::shared_ptr<ViewController>& controller, bool animated) {
    auto it = std::find(m_stack.begin(), m_stack.end(), controller);
    // A controller that is not in the stack, or is already the top, pops nothing.
    if (it == m_stack.end() || it + 1 == m_stack.end()) return {};
    completeTransition();
    // Bottom first: popping [A, B, C, D] to B returns [C, D].
    std::vector<std::shared_ptr<ViewController>> popped(it + 1, m_stack.end());
    m_stack.erase(it + 1, m_stack.end());
    stackDidChange();
    transition(controller, popped, animated, false);
    return popped;
}

void NavigationController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                              bool animated) {
    completeTransition();
    std::vector<std::shared_ptr<ViewController>> stack;
    for (auto& c : controllers) {
        // Nulls and repeats are dropped, and the first occurrence is kept: [A, B, A] becomes [A,
        // B].
        if (c && !contains(stack, c.get())) stack.push_back(c);
    }
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto& c : m_stack) {
        if (!contains(stack, c.get())) leaving.push_back(c);
    }
    const auto newTop = stack.empty() ? nullptr : stack.back();
    // A new top that was not in the old stack moves forward like a push; one that was already
    // there moves back like a pop.
    const bool forward = newTop && !contains(m_stack, newTop.get());
    for (auto& c : stack)
        adopt(c);
    m_stack = std::move(stack);
    stackDidChange();
    transition(newTop, std::move(leaving), animated, forward);
}

void NavigationController::stackDidChange() {
    if (m_bar) {
        std::vector<std::shared_ptr<NavigationItem>> items;
        for (auto& c : m_stack)
            items.push_back(c->navigationItem());
        m_bar->setItems(std::move(items));
    }
    // Tab bar visibility depends on wantsBottomBarHidden, which reads the stack.
    if (auto tabs = tabBarController()) tabs->updateTabBarVisibility();
}

// --- Transitions

void NavigationController::transition(std::shared_ptr<ViewController> to,
                                      std::vector<std::shared_ptr<ViewController>> leaving, bool animated,
                                      bool forward) {
    auto from = shownController();
    // Detaches only controllers still parented here, leaving alone any that were moved to another
    // parent in the meantime.
    auto detachLeaving = [this, &leaving] {
        for (auto& c : leaving) {
            if (c->parentViewController().get() == this) c->removeFromParentViewController();
        }
    };
    // With no view yet, or with the target already shown, there are no views to move; the leaving
    // controllers are only detached.
    if (!isViewLoaded() || from == to) {
        detachLeaving();
        return;
    }
    // Nothing was on screen yet: the top shows when this controller appears.
    if (!from && appearance() == Appearance::Disappeared) {
        detachLeaving();
        return;
    }
    auto container = view();
    const Rect bounds = container->bounds();
    std::shared_ptr<View> toView = to ? to->view() : nullptr;
    std::shared_ptr<View> fromView = from ? from->view() : nullptr;
    // Animates only when there is both an old and a new controller.
    animated = animated && from && to;
    if (toView) {
        toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        // Pushed views slide in over the old one; on a pop the old one slides off the new.
        const Rect frame = frameFor(*to);
        // On an animated push the new view starts one container width to the right of its rest
        // frame.
        toView->setFrame(animated && forward ? frame.offsetBy(bounds.width(), 0) : frame);
        // On a pop the new view goes under the old one. Otherwise it goes under the bar, so the
        // bar stays on top.
        if (fromView && !forward && fromView->superview() == container.get()) {
            container->insertSubviewBelow(toView, fromView.get());
        } else if (m_bar && m_bar->superview() == container.get()) {
            container->insertSubviewBelow(toView, m_bar.get());
        } else {
            container->addSubview(toView);
        }
    }
    m_shown = to;

    // Appearance calls are sent only while this controller is appearing or has appeared.
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    // A fresh token per transition. Its weak copy below tells a completion whether its own
    // transition is still the pending one.
    m_transition = {true, from, to, std::move(leaving), onScreen, std::make_shared<int>(0)};
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    if (!animated) {
        completeTransition();
        return;
    }
    auto self = std::static_pointer_cast<NavigationController>(shared_from_this());
    std::weak_ptr<NavigationController> weak = self;
    std::weak_ptr<int> token = m_transition.token;
    View::animate(kTransitionDuration, {}, [weak, token](bool) {
        auto nav = weak.lock();
        // If completeTransition already ran, because an unanimated push or pop finished it, the
        // old token has been destroyed and this completion does nothing.
        if (nav && !token.expired()) nav->completeTransition();
    });
}

void NavigationController::completeTransition() {
    if (!m_transition.active) return;
    auto t = std::move(m_transition);
    // The transition is moved out and reset first, so a push or pop from an appearance callback
    // sees none active and cannot finish this one twice.
    m_transition = {};
    // Keeps this controller alive while the callbacks below run, even if one of them drops its
    // last other owner.
    auto keepAlive = shared_from_this();
    // Snaps the new view to its rest frame, which removes the push offset.
    if (t.to && t.to->isViewLoaded()) t.to->view()->setFrame(frameFor(*t.to));
    if (t.from && t.from != t.to && t.from->isViewLoaded()) {
        auto fromView = t.from->view();
        fromView->removeFromSuperview();
        // Reset so that the view stands in place if it is shown again.
        fromView->setFrame(frameFor(*t.from));
    }
    for (auto& c : t.leaving) {
        if (c->parentViewController().get() == this) c->removeFromParentViewController();
    }
    if (t.onScreen) {
        if (t.from) t.from->endAppearanceTransition();
        if (t.to) t.to->endAppearanceTransition();
    }
}

// --- The view and the bar

void NavigationController::loadView() {
    // The container covers the main screen's bounds; the bar goes on top of it.
    auto container = makeRootView(Screen::main().bounds());
    setView(container);
    auto bar = navigationBar();
    container->addSubview(bar);
}

void NavigationController::prepareForAppearance() {
    auto top = topViewController();
    // Places the top view when it is not already in the container, as happens when a push came
    // before this controller appeared.
    if (!top || shownController() == top) return;
    auto container = view();
    auto topView = top->view();
    topView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    topView->setFrame(frameFor(*top));
    if (m_bar && m_bar->superview() == container.get()) {
        container->insertSubviewBelow(topView, m_bar.get());
    } else {
        container->addSubview(topView);
    }
    m_shown = top;
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!m_bar) {
        // The bar sits just under the status bar, or at 0 when the status bar is hidden.
        const double top = Application::shared().isStatusBarHidden() ? 0 : Application::kStatusBarHeight;
        m_bar =
            std::make_shared<NavigationBar>(Rect(0, top, Screen::main().size().width, kNavigationBarHeight));
        m_bar->setAutoresizingMask(Autoresizing::FlexibleWidth);
        m_bar->setHidden(m_barHidden);
        std::weak_ptr<NavigationController> weak =
            std::static_pointer_cast<NavigationController>(weak_from_this().lock());
        m_bar->setBackAction([weak] {
            if (auto nav = weak.lock()) nav->popViewController(true);
        });
        // Loads the new bar with the items of the stack as it stands.
        stackDidChange();
    }
    return m_bar;
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    m_barHidden = hidden;
    if (m_bar) m_bar->setHidden(hidden);
    // A view that stays below the bar follows it (not while one slides: its end places it).
    if (auto shown = shownController(); shown && shown->isViewLoaded() && !m_transition.active)
        shown->view()->setFrame(frameFor(*shown));
}

Rect NavigationController::frameFor(const ViewController& controller) {
    const Rect bounds = view()->bounds();
    // The whole bounds when the child extends under the top edge, the bar is hidden or there is no
    // bar.
    if ((controller.edgesForExtendedLayout() & RectEdge::Top) || m_barHidden || !m_bar) return bounds;
    // With the bar's maxY at 64 in a 568-high container the child gets y 64 and height 504. min
    // keeps the height from going below zero.
    const double top = std::min(bounds.height(), m_bar->frame().maxY());
    return {bounds.minX(), bounds.minY() + top, bounds.width(), bounds.height() - top};
}

std::vector<std::shared_ptr<ViewController>> NavigationController::childrenForAppearance() const {
    if (auto shown = shownController()) return {shown};
    return {};
}

bool NavigationController::wantsBottomBarHidden() const {
    // Skips the root, so only controllers pushed above it count; an empty stack starts at begin
    // and finds none.
    return std::any_of(m_stack.begin() + (m_stack.empty() ? 0 : 1), m_stack.end(),
                       [](const auto& c) { return c->hidesBottomBarWhenPushed(); });
}

} // namespace ui
