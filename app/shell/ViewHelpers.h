#pragma once

#include "platform/ui/View.h"

// Small view helpers shared by the screens.
class ViewHelpers {
public:
    ViewHelpers() = delete;

    // A shadow of the view's bounds with that offset, radius, colour and opacity; the view
    // stops clipping to its bounds so that the shadow shows.
    static void addShadowWithOffset(ui::View& view, ui::Size offset, double radius, const ui::Color& color,
                                    double opacity);
};
