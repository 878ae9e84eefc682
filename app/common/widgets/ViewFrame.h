#pragma once

#include "platform/ui/View.h"

namespace school {

// Reading or changing one part of a view's frame (in points), leaving the rest as it is.
// left/top are the same as x/y.
class ViewFrame {
public:
    ViewFrame() = delete;

    static double x(const ui::View& v) { return v.frame().origin.x; }
    static double left(const ui::View& v) { return x(v); }
    static void setX(ui::View& v, double x);
    static void setLeft(ui::View& v, double x) { setX(v, x); }
    static void leftAdd(ui::View& v, double dx) { setX(v, x(v) + dx); }

    static double y(const ui::View& v) { return v.frame().origin.y; }
    static double top(const ui::View& v) { return y(v); }
    static void setY(ui::View& v, double y);
    static void setTop(ui::View& v, double y) { setY(v, y); }
    static void topAdd(ui::View& v, double dy) { setY(v, y(v) + dy); }

    static double right(const ui::View& v) { return v.frame().maxX(); }
    // Moves the view so that its right edge is there; the width stays.
    static void setRight(ui::View& v, double right) { setX(v, right - width(v)); }
    static double bottom(const ui::View& v) { return v.frame().maxY(); }
    // Moves the view so that its bottom edge is there; the height stays.
    static void setBottom(ui::View& v, double bottom) { setY(v, bottom - height(v)); }

    static double width(const ui::View& v) { return v.frame().size.width; }
    static double height(const ui::View& v) { return v.frame().size.height; }
    static void setWidth(ui::View& v, double width);
    static void setHeight(ui::View& v, double height);
    static void widthAdd(ui::View& v, double dw) { setWidth(v, width(v) + dw); }
    static void heightAdd(ui::View& v, double dh) { setHeight(v, height(v) + dh); }

    static ui::Point origin(const ui::View& v) { return v.frame().origin; }
    static ui::Size size(const ui::View& v) { return v.frame().size; }
    static void setOrigin(ui::View& v, ui::Point origin);
    static void setSize(ui::View& v, ui::Size size);
};

} // namespace school
