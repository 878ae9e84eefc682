/*
 * Implements the screen controller: lazy view loading, appearance transitions passed down the
 * containment tree, parent/child bookkeeping, and modal presentation from the root of a container
 * chain. view() builds the view once, through loadView or a fallback root view, then calls
 * viewDidLoad. beginAppearanceTransition sends the "will" call and records the children it
 * forwarded to, and endAppearanceTransition sends the "did" call to those same children, so each
 * begin needs a matching end. Parents own children through shared pointers, and each child points
 * back through a raw m_parent that the parent clears. A root holds its presented controller
 * strongly, and the presented one holds its presenter weakly.
 */
#include "platform/ui/ViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

namespace ui {

namespace {

// The default view of a controller: its layout passes reach the controller.
class ControllerView : public View {
public:
    using View::View;
    // Wraps the base layout pass in the controller's will/did hooks; when the view has no live
    // controller, the cast yields null and only the base pass runs.
    void layoutSubviews() override {
        auto controller = std::dynamic_pointer_cast<ViewController>(viewController());
        if (controller) controller->viewWillLayoutSubviews();
        View::layoutSubviews();
        if (controller) controller->viewDidLayoutSubviews();
    }
};

// Climbs superviews to the root of the view tree; a view with no superview is its own answer, and
// null stays null.
View* topmostAncestor(View* view) {
    while (view && view->superview())
        view = view->superview();
    return view;
}

} // namespace

ViewController::ViewController() = default;

// Children may outlive this controller through other owners, so their raw back pointers are
// cleared before parentViewController or the ancestor walks can reach freed memory.
ViewController::~ViewController() {
    for (auto& child : m_children)
        child->m_parent = nullptr;
}

// --- The view

std::shared_ptr<View> ViewController::view() {
    // The m_loadingView flag makes a view() call from inside loadView return null instead of
    // recursing. If loadView sets no view, a screen-sized root view is set without the white
    // background that the default loadView gives. viewDidLoad runs after the flag is cleared, so
    // it may call view().
    if (!m_view && !m_loadingView) {
        m_loadingView = true;
        loadView();
        if (!m_view) setView(makeRootView(Screen::main().bounds()));
        m_loadingView = false;
        viewDidLoad();
    }
    return m_view;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (m_view) m_view->setViewController({});
    m_view = std::move(view);
    if (m_view) m_view->setViewController(weak_from_this());
}

std::shared_ptr<View> ViewController::makeRootView(const Rect& frame) {
    return std::make_shared<ControllerView>(frame);
}

void ViewController::loadView() {
    auto view = makeRootView(Screen::main().bounds());
    view->setBackgroundColor(graphics::Color::white());
    setView(std::move(view));
}

// --- Appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated) {
    // A repeated begin in the same direction is ignored. The view is loaded here, before the state
    // changes and before viewWillAppear.
    if (appearing) {
        if (m_appearance == Appearance::Appeared || m_appearance == Appearance::Appearing) return;
        view();
        m_appearance = Appearance::Appearing;
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing) return;
        m_appearance = Appearance::Disappearing;
    }
    m_appearanceAnimated = animated;
    // Holds a strong reference while the hooks run, because a hook may release the last other
    // owner.
    auto keepAlive = shared_from_this();
    if (appearing) {
        prepareForAppearance();
        viewWillAppear(animated);
    } else {
        viewWillDisappear(animated);
    }
    // The list is rebuilt on every begin and kept weakly. endAppearanceTransition then reaches the
    // same children even if childrenForAppearance answers differently by then, and it skips any
    // child that was destroyed.
    m_forwardedChildren.clear();
    for (auto& child : childrenForAppearance()) {
        if (!child) continue;
        m_forwardedChildren.push_back(child);
        child->beginAppearanceTransition(appearing, animated);
    }
}

void ViewController::endAppearanceTransition() {
    auto keepAlive = shared_from_this();
    // Outside a transition this does nothing, so a stray end sends no "did" call. The hook gets
    // the animated flag stored by begin.
    if (m_appearance == Appearance::Appearing) {
        m_appearance = Appearance::Appeared;
        viewDidAppear(m_appearanceAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearanceAnimated);
    } else {
        return;
    }
    // The list is moved out first, so a begin triggered from a child's callback can record a fresh
    // list that this method will not wipe.
    auto children = std::move(m_forwardedChildren);
    m_forwardedChildren.clear();
    for (auto& weak : children) {
        if (auto child = weak.lock()) child->endAppearanceTransition();
    }
}

// --- Items

void ViewController::setTitle(std::string title) {
    m_title = std::move(title);
    navigationItem()->setTitle(m_title);
    tabBarItem()->setTitle(m_title);
    // The root of a navigation stack names its stack's tab.
    if (auto* nav = dynamic_cast<NavigationController*>(m_parent)) {
        // Only the direct parent is checked, so a controller nested below a stack's root does not
        // rename the tab.
        const auto& stack = nav->viewControllers();
        if (!stack.empty() && stack.front().get() == this) nav->tabBarItem()->setTitle(m_title);
    }
}

std::shared_ptr<NavigationItem> ViewController::navigationItem() {
    // Created on first use with the current title; setTitle keeps it in step after that.
    if (!m_navigationItem) m_navigationItem = std::make_shared<NavigationItem>(m_title);
    return m_navigationItem;
}

std::shared_ptr<TabBarItem> ViewController::tabBarItem() {
    if (!m_tabBarItem) m_tabBarItem = std::make_shared<TabBarItem>(m_title);
    return m_tabBarItem;
}

void ViewController::setTabBarItem(std::shared_ptr<TabBarItem> item) {
    m_tabBarItem = std::move(item);
    // Notifies the parent so a container can refresh what it shows for this child.
    if (auto parent = parentViewController()) parent->childrenDidChange();
}

// --- Containment

std::shared_ptr<ViewController> ViewController::parentViewController() const {
    // m_parent is raw, so the strong pointer comes from the parent's own weak self reference. It
    // is null when no shared pointer owns the parent.
    if (!m_parent) return nullptr;
    return std::static_pointer_cast<ViewController>(m_parent->weak_from_this().lock());
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    // Null, self and an existing child are ignored. A child of another controller is first removed
    // from that parent, which also notifies it.
    if (!child || child.get() == this) return;
    if (child->m_parent == this) return;
    if (child->m_parent) child->removeFromParentViewController();
    child->m_parent = this;
    m_children.push_back(std::move(child));
    childrenDidChange();
}

void ViewController::removeFromParentViewController() {
    if (!m_parent) return;
    // detachChild drops the parent's shared pointer, which may be the last owner. The parent is
    // copied first because detachChild clears m_parent.
    auto keepAlive = shared_from_this();
    ViewController* parent = m_parent;
    parent->detachChild(this);
    parent->childrenDidChange();
}

void ViewController::detachChild(ViewController* child) {
    std::erase_if(m_children, [child](const auto& c) { return c.get() == child; });
    child->m_parent = nullptr;
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    for (ViewController* p = m_parent; p; p = p->m_parent) {
        if (dynamic_cast<NavigationController*>(p))
            return std::static_pointer_cast<NavigationController>(p->weak_from_this().lock());
    }
    return nullptr;
}

std::shared_ptr<TabBarController> ViewController::tabBarController() const {
    for (ViewController* p = m_parent; p; p = p->m_parent) {
        if (dynamic_cast<TabBarController*>(p))
            return std::static_pointer_cast<TabBarController>(p->weak_from_this().lock());
    }
    return nullptr;
}

ViewController* ViewController::rootContainer() {
    ViewController* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root;
}

Responder* ViewController::nextResponder() const {
    // A view placed inside another view passes events to its superview; otherwise they go to the
    // parent controller, or nowhere at the root.
    if (m_view && m_view->superview()) return m_view->superview();
    return m_parent;
}

// --- Modal presentation

void ViewController::presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion) {
    if (!controller) return;
    // Presentation always starts from the top of the containment chain, and each root presents at
    // most one controller. A second request is logged and dropped without running completion.
    ViewController* presenter = rootContainer();
    if (presenter->m_presented) {
        core::Log::line("Warning: attempt to present a view controller while another one is presented");
        return;
    }
    if (controller->m_parent || controller->presentingViewController() || controller.get() == presenter) {
        core::Log::line("Warning: attempt to present a view controller that is already shown");
        return;
    }
    auto presenterShared = std::static_pointer_cast<ViewController>(presenter->shared_from_this());
    presenter->m_presented = controller;
    controller->m_presenting = presenterShared;

    // The presented view is added to the outermost ancestor of the presenter's view. Both views
    // are loaded here, before any appearance call.
    View* host = topmostAncestor(presenter->view().get());
    auto presentedView = controller->view();
    const Rect target = host->bounds();
    // When animated, the view starts one full height below its target: a target at y 0 with height
    // 480 starts at y 480. finish sets the target frame.
    presentedView->setFrame(animated ? target.offsetBy(0, target.height()) : target);
    host->addSubview(presentedView);

    // Appearance calls are sent only if the presenter is visible or becoming visible. The
    // presenter's "will disappear" is sent before the presented controller's "will appear".
    const bool onScreen =
        presenter->m_appearance == Appearance::Appeared || presenter->m_appearance == Appearance::Appearing;
    if (onScreen) {
        presenter->beginAppearanceTransition(false, animated);
        controller->beginAppearanceTransition(true, animated);
    }
    auto finish = [presenterShared, controller, presentedView, target, onScreen,
                   completion = std::move(completion)](bool) {
        // A dismissal that came first has settled the appearance already.
        if (presenterShared->m_presented != controller) return;
        presentedView->setFrame(target);
        if (onScreen) {
            presenterShared->endAppearanceTransition();
            controller->endAppearanceTransition();
        }
        // Runs after both "did" calls. It is skipped with them when an earlier dismissal made the
        // guard return.
        if (completion) completion();
    };
    // Without animation, finish runs synchronously, before this method returns.
    if (animated) {
        View::animate(kTransitionDuration, {}, std::move(finish));
    } else {
        finish(true);
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> presenter;
    // If the root of this chain presents something, that controller is dismissed; otherwise the
    // root itself is dismissed from whatever presented it.
    if (rootContainer()->m_presented) {
        presenter = std::static_pointer_cast<ViewController>(rootContainer()->shared_from_this());
    } else {
        presenter = rootContainer()->presentingViewController();
    }
    // With nothing to dismiss, completion still runs, synchronously.
    if (!presenter || !presenter->m_presented) {
        if (completion) completion();
        return;
    }
    auto controller = presenter->m_presented;
    // Whatever the dismissed controller presents goes with it, at once.
    if (controller->m_presented) controller->dismissViewController(false);

    auto dismissedView = controller->view();
    // Appearance calls go out only if the dismissed controller is on screen or appearing; its
    // "will disappear" comes before the presenter's "will appear".
    const bool onScreen =
        controller->m_appearance == Appearance::Appeared || controller->m_appearance == Appearance::Appearing;
    if (onScreen) {
        controller->beginAppearanceTransition(false, animated);
        presenter->beginAppearanceTransition(true, animated);
    }
    auto finish = [presenter, controller, dismissedView, onScreen, completion = std::move(completion)](bool) {
        dismissedView->removeFromSuperview();
        // The presenter's link is reset only while it still names this controller; the weak back
        // link is always reset.
        if (presenter->m_presented == controller) presenter->m_presented.reset();
        controller->m_presenting.reset();
        if (onScreen) {
            controller->endAppearanceTransition();
            presenter->endAppearanceTransition();
        }
        if (completion) completion();
    };
    if (animated) {
        // Slides the view down by its own height, so a frame at y 0 with height 480 ends at y 480
        // before finish removes it.
        const Rect f = dismissedView->frame();
        View::animate(
            kTransitionDuration, [dismissedView, f] { dismissedView->setFrame(f.offsetBy(0, f.height())); },
            std::move(finish));
    } else {
        finish(true);
    }
}

} // namespace ui
