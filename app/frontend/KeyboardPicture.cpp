#include "frontend/KeyboardPicture.h"

#include "platform/graphics/Painter.h"

#include <algorithm>

namespace school {

void drawKeyboardPicture(graphics::Painter& painter, const graphics::Rect& frame) {
    if (frame.width() <= 0 || frame.height() <= 0) return;
    painter.fillRect(frame, graphics::Color::rgb(209, 212, 217));
    // Four rows of keys as a phone lays them out: ten, nine, seven between two wide keys,
    // and the space bar between two wide keys.
    const double gap = 6;
    const double rowHeight = (frame.height() - gap * 5) / 4;
    const double keyWidth = (frame.width() - gap * 11) / 10;
    const graphics::Color key = graphics::Color::white();
    const graphics::Color wide = graphics::Color::rgb(172, 179, 188);
    for (int row = 0; row < 4; ++row) {
        const double y = frame.minY() + gap + row * (rowHeight + gap);
        const int keys = row == 0 ? 10 : row == 1 ? 9 : row == 2 ? 7 : 1;
        const double sides = row == 3 || row == 2 ? keyWidth * 1.5 + gap : 0;
        const double used = keys * keyWidth + (keys - 1) * gap;
        double x = frame.minX() + (frame.width() - used) / 2;
        if (row == 3) x = frame.minX() + gap + sides;
        if (sides > 0) {
            painter.fillRect({frame.minX() + gap, y, keyWidth * 1.5, rowHeight}, wide, 5);
            painter.fillRect({frame.maxX() - gap - keyWidth * 1.5, y, keyWidth * 1.5, rowHeight}, wide, 5);
        }
        if (row == 3) {
            painter.fillRect({x, y, std::max(0.0, frame.width() - 2 * (gap + sides)), rowHeight}, key, 5);
            continue;
        }
        for (int k = 0; k < keys; ++k)
            painter.fillRect({x + k * (keyWidth + gap), y, keyWidth, rowHeight}, key, 5);
    }
}

} // namespace school
