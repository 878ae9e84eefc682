/*
 * Renders a Color as hex text for dumps.
 */
#include "platform/graphics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace graphics {

std::string Color::describe() const {
    // Clamps, then rounds: 0.5 gives lround(127.5) = 128, written "80"; -0.2 clamps to 0.
    auto c = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    char buf[16];
    if (a >= 1.0)
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c(r), c(g), c(b));
    else
        std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c(r), c(g), c(b), c(a));
    return buf;
}

} // namespace graphics
