#include "frontend/WindowInput.h"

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
    }
    return false;
}

} // namespace school
