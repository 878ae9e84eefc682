/*
 * Builds and removes the edit menu. show gathers the commands the first responder, as EditActions,
 * can perform (standard ones first, then the screen's items), lays out a bar of buttons around the
 * target rectangle and adds it inside a window-sized overlay. The controller keeps only weak
 * pointers to target, responder, overlay and bar, so the menu counts as visible while the overlay
 * is in a window. A button calls perform, which sends the command to the responder recorded at
 * show time and hides the menu; a touch elsewhere makes the overlay hide it on the next run loop
 * turn.
 */
#include "platform/ui/MenuController.h"

#include "platform/core/Current.h"
#include "platform/core/RunLoop.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/TextLayout.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace ui {

namespace {

constexpr double kMenuBarHeight = 36;
constexpr double kGap = 6;
constexpr double kItemPadding = 12;
// Points; a narrow title still gets a 50-point button.
constexpr double kMinItemWidth = 50;

// Covers the window while the menu shows. A touch on the menu's bar goes to its buttons; a
// touch that begins anywhere else closes the menu and goes on to the view beneath it, as on
// the platform (a second long press on a bubble opens the menu again).
class MenuOverlay : public View {
public:
    using View::View;
    std::string className() const override { return "MenuView"; }

    std::shared_ptr<View> hitTest(Point point) override {
        // Inside a bar the usual hit test runs so its buttons get the touch; returning nullptr
        // elsewhere lets the touch reach the views beneath.
        for (const auto& bar : subviews())
            if (bar->frame().contains(point)) return View::hitTest(point);
        // Not now: the window is going through its views.
        std::weak_ptr<View> weak = shared();
        // The weak pointer and the window check make this do nothing if the overlay was freed or
        // already taken off.
        core::RunLoop::current().post([weak] {
            auto self = weak.lock();
            if (self && self->window()) MenuController::shared().setMenuVisible(false);
        });
        return nullptr;
    }
};

const char* titleOf(EditAction action) {
    switch (action) {
    case EditAction::Copy:
        return MenuController::kCopyTitle;
    }
    // Reached only for values outside the listed cases.
    return "";
}

} // namespace

MenuController& MenuController::shared() {
    return core::Current<MenuController>::get();
}

void MenuController::setTargetRect(const Rect& rect, const std::shared_ptr<View>& view) {
    m_targetRect = rect;
    m_targetView = view;
}

bool MenuController::isMenuVisible() const {
    auto overlay = m_overlay.lock();
    return overlay && overlay->window();
}

void MenuController::setMenuVisible(bool visible, bool /*animated*/) {
    // Asking for the current state does nothing: no notifications, and showing again does not
    // rebuild the items.
    if (visible == isMenuVisible()) return;
    if (visible)
        show();
    else
        hide();
}

std::vector<std::string> MenuController::itemTitles() const {
    std::vector<std::string> titles;
    if (!isMenuVisible()) return titles;
    for (const auto& item : m_items)
        titles.push_back(item.title);
    return titles;
}

Rect MenuController::menuFrame() const {
    auto bar = m_bar.lock();
    if (!bar || !isMenuVisible()) return {};
    return bar->convertRect(bar->bounds(), nullptr);
}

void MenuController::show() {
    auto target = m_targetView.lock();
    auto responder = Responder::currentFirstResponder();
    Window* window = target ? target->window() : nullptr;
    auto actions = std::dynamic_pointer_cast<EditActions>(responder);
    // A target gone or outside any window, or a first responder that is not EditActions, shows
    // nothing and posts nothing.
    if (!window || !actions) return;
    m_items.clear();
    for (EditAction action : {EditAction::Copy})
        if (actions->canPerformAction(action)) m_items.push_back({action, {}, titleOf(action)});
    for (const auto& item : m_menuItems)
        if (actions->canPerformAction(std::string_view(item.action)))
            m_items.push_back({std::nullopt, item.action, item.title});
    // With no command to offer it returns before any notification and keeps the earlier responder.
    if (m_items.empty()) return;
    // perform sends to this responder even if the first responder changes later.
    m_responder = responder;

    foundation::NotificationCenter::defaultCenter().post(kMenuControllerWillShowMenuNotification);
    auto overlay = std::make_shared<MenuOverlay>(window->bounds());
    auto bar = View::create();
    bar->setBackgroundColor(Color::rgb(26, 26, 26, 0.9));
    bar->setCornerRadius(5);
    bar->setClipsToBounds(true);
    // Sums the button widths; at the end it is the bar's width.
    double x = 0;
    for (const auto& item : m_items) {
        const graphics::Font font = graphics::Font::systemFont(14);
        const double width =
            std::max(kMinItemWidth, graphics::TextLayout::width(item.title, font) + 2 * kItemPadding);
        auto button = Button::create(ButtonType::Custom, {x, 0, width, kMenuBarHeight});
        button->setTitle(item.title);
        button->setTitleColor(Color::white());
        button->titleLabel()->setFont(font);
        button->addAction(ControlEvent::TouchUpInside,
                          [chosen = item](Control&) { MenuController::shared().perform(chosen); });
        bar->addSubview(button);
        x += width;
    }
    const Rect where = target->convertRect(m_targetRect, nullptr);
    const Rect bounds = window->bounds();
    // Centred on the target and kept 4 points from both edges: window 320, bar 100, target midX
    // 300 gives 250, clamped to 216. The max keeps the bounds in order, pinning a bar wider than
    // 312 at 4.
    const double left = std::clamp(where.midX() - x / 2, 4.0, std::max(4.0, bounds.width() - 4 - x));
    const double above = where.y() - kGap - kMenuBarHeight;
    const double below = where.maxY() + kGap;
    double top = above;
    switch (m_arrowDirection) {
    case MenuArrowDirection::Default:
        // Above unless it would start under the status bar.
        if (above < Application::kStatusBarHeight) top = below;
        break;
    case MenuArrowDirection::Down:
        // Always above, but no higher than the status bar, so it may overlap the target.
        top = std::max(above, Application::kStatusBarHeight);
        break;
    case MenuArrowDirection::Up:
        // Always below, whatever room is left under the target.
        top = below;
        break;
    }
    bar->setFrame({left, top, x, kMenuBarHeight});
    overlay->addSubview(bar);
    m_bar = bar;
    // The window owns the overlay; the controller's weak pointers follow it.
    window->addSubview(overlay);
    m_overlay = overlay;
    foundation::NotificationCenter::defaultCenter().post(kMenuControllerDidShowMenuNotification);
}

void MenuController::hide() {
    auto overlay = m_overlay.lock();
    // Reset first, so will-hide observers already find the menu not visible.
    m_overlay.reset();
    foundation::NotificationCenter::defaultCenter().post(kMenuControllerWillHideMenuNotification);
    if (overlay) overlay->removeFromSuperview();
    foundation::NotificationCenter::defaultCenter().post(kMenuControllerDidHideMenuNotification);
}

void MenuController::perform(const Shown& item) {
    // Held across the hide, whose observers may let the responder go.
    auto responder = m_responder.lock();
    auto actions = std::dynamic_pointer_cast<EditActions>(responder);
    // Checked again at tap time; if the responder no longer allows the command, nothing is sent.
    if (actions && item.standard && actions->canPerformAction(*item.standard)) {
        switch (*item.standard) {
        case EditAction::Copy:
            actions->copy();
            break;
        }
    } else if (actions && !item.standard && actions->canPerformAction(std::string_view(item.action))) {
        actions->performAction(item.action);
    }
    // The menu hides whether or not a command was sent.
    setMenuVisible(false);
}

} // namespace ui
