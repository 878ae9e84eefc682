#pragma once

#include "platform/core/Clock.h"
#include "platform/graphics/Geometry.h"

#include <memory>
#include <vector>

namespace ui {

class View;
class Window;

enum class TouchPhase { Began, Moved, Stationary, Ended, Cancelled };

// One finger on the screen. Locations are kept in window coordinates and converted on
// demand, so a touch stays right while the views under it move.
struct Touch {
    TouchPhase phase = TouchPhase::Began;
    int tapCount = 1;
    core::TimePoint timestamp{};
    graphics::Point windowLocation;
    graphics::Point previousWindowLocation;
    std::weak_ptr<View> view; // the view hit when the touch began
    Window* window = nullptr;

    // In the coordinates of v; v null gives window coordinates.
    graphics::Point locationInView(const View* v) const;
    graphics::Point previousLocationInView(const View* v) const;
};

using Touches = std::vector<Touch>;

} // namespace ui
