#pragma once

#include "platform/graphics/Geometry.h"
#include "platform/ui/TextInput.h"

#include <string>

namespace graphics {
class Painter;
}

namespace school {

// The window front end's picture of the phone's keyboard, drawn over the frame where the
// keyboard stands while it is up, so that the room a screen leaves for it does not look like
// a fault. It is the keyboard the focused input asks for: the letters with a shift, a delete,
// a "123", a space bar and the return key titled as the input says, or the number pad (digits
// and a delete key, no return key). Typing goes through the desktop keyboard; the picture takes
// no clicks of its own.
void drawKeyboardPicture(graphics::Painter& painter, const graphics::Rect& frame,
                         ui::KeyboardType type = ui::KeyboardType::Default,
                         ui::ReturnKeyType returnKey = ui::ReturnKeyType::Default);

// What the return key of that keyboard says; empty for the number pads, which have none.
std::string returnKeyTitle(ui::KeyboardType type, ui::ReturnKeyType returnKey);

} // namespace school
