#include "shell/ViewHelpers.h"

void ViewHelpers::addShadowWithOffset(ui::View& view, ui::Size offset, double radius, const ui::Color& color,
                                      double opacity) {
    // The view layer keeps no shadow path of its own: a shadow is always that of the bounds.
    view.setShadowColor(color);
    view.setShadowOffset(offset);
    view.setShadowRadius(radius);
    view.setShadowOpacity(opacity);
    view.setClipsToBounds(false);
}
