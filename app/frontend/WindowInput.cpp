#include "frontend/WindowInput.h"

#include "platform/ui/AlertPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

#include <cmath>

namespace school {

WindowInput::WindowInput(std::shared_ptr<ui::Window> window) : m_driver(std::move(window)) {}

bool WindowInput::beyondSlop(graphics::Point point) const {
    return std::hypot(point.x - m_downAt.x, point.y - m_downAt.y) > kTapSlop;
}

bool WindowInput::handle(const InputEvent& event) {
    ui::Window& window = m_driver.window();
    switch (event.kind) {
    case InputEvent::Kind::PointerDown:
        // Hit testing needs the frames of this turn.
        window.layoutIfNeeded();
        m_pressed = true;
        m_dragging = false;
        m_downAt = event.point;
        window.touchDown(event.point);
        return true;
    case InputEvent::Kind::PointerMove:
        if (!m_pressed) return false;
        if (!m_dragging && !beyondSlop(event.point)) return false;
        m_dragging = true;
        window.touchMove(event.point);
        return true;
    case InputEvent::Kind::PointerUp:
        if (!m_pressed) return false;
        m_pressed = false;
        // A release far off with no move reported in between is still a drag.
        if (!m_dragging && beyondSlop(event.point)) {
            m_dragging = true;
            window.touchMove(event.point);
        }
        window.touchUp(m_dragging ? event.point : m_downAt);
        return true;
    case InputEvent::Kind::Text:
        if (event.text.empty()) return false;
        if (m_driver.type(event.text)) return true;
        if (m_driver.hasAlert()) return false;
        // No input of ours has the focus: the text goes to a web page's focused field.
        if (auto web = m_driver.findAs<ui::WebView>("WebView"); web && web->isBrowser()) {
            web->typeText(event.text);
            return true;
        }
        return false;
    case InputEvent::Kind::Backspace:
        return m_driver.deleteBackward();
    case InputEvent::Kind::Return:
        return m_driver.pressReturn();
    case InputEvent::Kind::Escape:
        return goBack();
    }
    return false;
}

bool WindowInput::goBack() {
    ui::Window& window = m_driver.window();
    window.layoutIfNeeded();
    // A shown alert takes the key alone: its cancel button, if it has one.
    if (auto alert = ui::AlertPanel::frontmost(window)) {
        if (alert->cancelButtonIndex() < 0) return false;
        alert->pressButtonAtIndex(alert->cancelButtonIndex());
        return true;
    }
    // The frontmost bar's back arrow, or the button standing in for it: it may do more than pop.
    const auto bars = m_driver.findAll("NavigationBar");
    for (auto it = bars.rbegin(); it != bars.rend(); ++it) {
        auto bar = std::static_pointer_cast<ui::NavigationBar>(*it);
        std::shared_ptr<ui::View> left = bar->backButton();
        if (!left || !m_driver.isVisible(*left)) left = bar->leftView();
        if (left && m_driver.isTappable(left)) return m_driver.tap(left);
    }
    // A presented screen without a bar button: closed.
    std::shared_ptr<ui::ViewController> presented;
    for (auto c = window.rootViewController(); c && c->presentedViewController();
         c = c->presentedViewController())
        presented = c->presentedViewController();
    if (!presented) return false;
    presented->dismissViewController(true);
    return true;
}

} // namespace school
