#pragma once

#include "platform/graphics/Geometry.h"

namespace graphics {
class Painter;
}

namespace school {

// The window front end's picture of the phone's keyboard, drawn over the frame where the
// keyboard stands while it is up, so that the room a screen leaves for it does not look like
// a fault. Typing goes through the desktop keyboard; the picture takes no clicks of its own.
void drawKeyboardPicture(graphics::Painter& painter, const graphics::Rect& frame);

} // namespace school
