#pragma once

#include "platform/core/Result.h"
#include "platform/graphics/Painter.h"

#include <memory>
#include <string>

namespace ui {

class View;

// Draws a view tree as it shows: for each visible view its background (with the corner
// radius), its own content (View::draw), its subviews (clipped when it clips to bounds),
// then its border; alpha applies to the whole subtree. Hidden views and views with alpha
// below 0.01 are left out.
class Renderer {
public:
    // Draws view with the top-left of its bounds at the painter's current origin.
    static void render(const View& view, graphics::Painter& painter);
    // A painter of the view's size (in points) with the view laid out and drawn.
    static std::unique_ptr<graphics::Painter> snapshot(View& view, double scale = 1.0);
    // The same, saved as a PNG file.
    static core::Status writePng(View& view, const std::string& path, double scale = 1.0);

private:
    static void renderSubview(const View& view, graphics::Painter& painter);
    static void renderContent(const View& view, graphics::Painter& painter);
};

} // namespace ui
