/*
 * Keeps a selected index over the child controllers and makes the selected one the shown tab,
 * whose view goes in at the bottom of the container so the bar stays above it. Selection by code
 * goes through setSelectedIndex and showSelected. Touches on the bar arrive as indices in
 * userSelected, which asks the delegate first. childrenDidChange runs after any change of
 * children: it clamps the index, refreshes the bar's items and replaces a shown tab that is no
 * longer a child.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/View.h"

#include <algorithm>

namespace ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController() = default;

// The selected controller stays selected when it is among the new ones; else the same
// index when there is one, else the first.
void TabBarController::setViewControllers(std::vector<std::shared_ptr<ViewController>> controllers,
                                          bool /*animated*/) {
    // Holds this controller for the removals and additions below.
    auto keepAlive = shared_from_this();
    auto selected = selectedViewController();
    const int oldIndex = m_selectedIndex;
    auto old = childViewControllers();
    // While this is set, childrenDidChange returns at once, so the tabs are reconciled once, after
    // all removals and additions.
    m_replacing = true;
    for (auto& c : old)
        c->removeFromParentViewController();
    for (auto& c : controllers) {
        if (c) addChildViewController(c);
    }
    m_replacing = false;
    const auto& tabs = childViewControllers();
    auto it = std::find(tabs.begin(), tabs.end(), selected);
    if (it != tabs.end()) {
        m_selectedIndex = int(it - tabs.begin());
    } else {
        // Example: an old index of 2 stays 2 with 3 new tabs and becomes 0 with 2 new tabs.
        m_selectedIndex = oldIndex >= 0 && oldIndex < int(tabs.size()) ? oldIndex : 0;
    }
    childrenDidChange();
}

std::shared_ptr<ViewController> TabBarController::selectedViewController() const {
    const auto& tabs = childViewControllers();
    if (m_selectedIndex < 0 || m_selectedIndex >= int(tabs.size())) return nullptr;
    return tabs[m_selectedIndex];
}

void TabBarController::setSelectedViewController(const std::shared_ptr<ViewController>& controller) {
    const auto& tabs = childViewControllers();
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        if (tabs[i] == controller) setSelectedIndex(int(i));
    }
}

void TabBarController::setSelectedIndex(int index) {
    if (index < 0 || index >= int(childViewControllers().size())) return;
    m_selectedIndex = index;
    showSelected();
}

void TabBarController::userSelected(int index) {
    const auto& tabs = childViewControllers();
    if (index < 0 || index >= int(tabs.size())) return;
    auto controller = tabs[index];
    auto delegate = m_delegate.lock();
    // A delegate that refuses stops both the switch and the didSelect call.
    if (delegate && !delegate->shouldSelectViewController(*this, *controller)) return;
    if (index == m_selectedIndex) {
        // A touch on the tab that is showing goes back to the root of its stack.
        if (auto nav = std::dynamic_pointer_cast<NavigationController>(controller))
            nav->popToRootViewController(true);
    } else {
        setSelectedIndex(index);
    }
    if (delegate) delegate->didSelectViewController(*this, *controller);
}

// Puts the selected tab's view in place of the one showing, with the appearance calls
// when this controller is on screen.
void TabBarController::showSelected() {
    if (m_tabBar) {
        auto selected = selectedViewController();
        m_tabBar->setSelectedItem(selected ? selected->tabBarItem() : nullptr);
    }
    if (!isViewLoaded()) return;
    auto from = shownController();
    auto to = selectedViewController();
    if (from == to) {
        updateTabBarVisibility();
        return;
    }
    // Appearance calls are sent only while this controller is appearing or has appeared; off
    // screen, the views are only swapped.
    const bool onScreen = appearance() == Appearance::Appeared || appearance() == Appearance::Appearing;
    if (!onScreen && !from) return; // the selected tab shows when this controller appears
    auto keepAlive = shared_from_this();
    if (onScreen) {
        if (from) from->beginAppearanceTransition(false, false);
        if (to) to->beginAppearanceTransition(true, false);
    }
    // The views are swapped between the begin and end calls, so each tab gets its will-calls
    // before its view moves and its did-calls after.
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    m_shown.reset();
    if (to) {
        auto container = view();
        auto toView = to->view();
        toView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
        toView->setFrame(container->bounds());
        container->insertSubview(toView, 0);
        m_shown = to;
    }
    updateTabBarVisibility();
    if (onScreen) {
        if (from) from->endAppearanceTransition();
        if (to) to->endAppearanceTransition();
    }
}

void TabBarController::updateTabBarVisibility() {
    if (!m_tabBar) return;
    auto selected = selectedViewController();
    m_tabBar->setHidden(selected && selected->wantsBottomBarHidden());
}

std::shared_ptr<TabBar> TabBarController::tabBar() {
    if (!m_tabBar) {
        const Size screen = Screen::main().size();
        m_tabBar =
            std::make_shared<TabBar>(Rect(0, screen.height - TabBar::kHeight, screen.width, TabBar::kHeight));
        m_tabBar->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleTopMargin);
        // The handler holds the controller weakly because the controller owns the bar, which owns
        // the handler.
        std::weak_ptr<TabBarController> weak =
            std::static_pointer_cast<TabBarController>(weak_from_this().lock());
        m_tabBar->setSelectionHandler([weak](int index) {
            if (auto tabs = weak.lock()) tabs->userSelected(index);
        });
        childrenDidChange();
    }
    return m_tabBar;
}

void TabBarController::loadView() {
    auto container = makeRootView(Screen::main().bounds());
    container->setBackgroundColor(Color::white());
    setView(container);
    auto bar = tabBar();
    // The bar may have been made earlier against the screen size, so it is placed again against
    // the container.
    bar->setFrame(
        {0, container->bounds().height() - TabBar::kHeight, container->bounds().width(), TabBar::kHeight});
    container->addSubview(bar);
}

void TabBarController::prepareForAppearance() {
    auto selected = selectedViewController();
    if (!selected || shownController() == selected) return;
    if (auto old = shownController(); old && old->isViewLoaded()) old->view()->removeFromSuperview();
    auto container = view();
    auto selectedView = selected->view();
    selectedView->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    selectedView->setFrame(container->bounds());
    container->insertSubview(selectedView, 0);
    m_shown = selected;
    updateTabBarVisibility();
}

std::vector<std::shared_ptr<ViewController>> TabBarController::childrenForAppearance() const {
    // Only the tab that is in place takes part in this controller's appearance changes.
    if (auto shown = shownController()) return {shown};
    return {};
}

void TabBarController::childrenDidChange() {
    if (m_replacing) return;
    const auto& tabs = childViewControllers();
    // Clamps the index after removals. Example: 4 tabs at index 3, cut to 3 tabs, gives 2; no tabs
    // gives 0.
    if (m_selectedIndex >= int(tabs.size())) m_selectedIndex = tabs.empty() ? 0 : int(tabs.size()) - 1;
    if (m_tabBar) {
        std::vector<std::shared_ptr<TabBarItem>> items;
        for (auto& c : tabs)
            items.push_back(c->tabBarItem());
        m_tabBar->setItems(std::move(items));
    }
    // The tab that showed may be gone; show the one selected now.
    auto shown = shownController();
    if (shown && shown->parentViewController().get() != this) {
        if (shown->isViewLoaded()) shown->view()->removeFromSuperview();
        // A removed tab that was on screen gets a disappear pair, so its calls stay balanced.
        if (appearance() == Appearance::Appeared || appearance() == Appearance::Appearing) {
            shown->beginAppearanceTransition(false, false);
            shown->endAppearanceTransition();
        }
        m_shown.reset();
    }
    // With nothing shown and this controller on screen, the selected tab appears, its begin and
    // end calls wrapping the placing of its view. Otherwise showSelected swaps the views or
    // updates the bar's selection.
    if (!shownController() && isViewLoaded() &&
        (appearance() == Appearance::Appeared || appearance() == Appearance::Appearing)) {
        auto to = selectedViewController();
        if (to) {
            to->beginAppearanceTransition(true, false);
            prepareForAppearance();
            to->endAppearanceTransition();
        }
    } else {
        showSelected();
    }
}

} // namespace ui
