/*
 * Plain value types for layout in points: a point, a size, edge insets, a rectangle with derived
 * edges and overlap operations, and a scale-then-translate transform, each compared member by
 * member through a defaulted ==.
 */
#pragma once

#include <algorithm>
#include <cmath>

namespace graphics {

// Points, as the screens are laid out (not pixels).
struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

struct EdgeInsets {
    double top = 0;
    double left = 0;
    double bottom = 0;
    double right = 0;
    bool operator==(const EdgeInsets&) const = default;
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    // Builds from x, y, width and height, in that order.
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}
    Rect(Point o, Size s) : origin(o), size(s) {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // A zero or negative width or height counts as empty.
    bool isEmpty() const { return size.width <= 0 || size.height <= 0; }

    // Half-open on the far edges, as the platform's hit testing is.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Both rectangles must be non-empty and overlap strictly: (0,0,10,10) and (10,0,5,5) share
    // only an edge, 10 < 10 fails, so they do not intersect.
    bool intersects(const Rect& o) const {
        return !isEmpty() && !o.isEmpty() && minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() &&
               o.minY() < maxY();
    }
    Rect intersection(const Rect& o) const {
        // Without overlap the result is the all-zero default rectangle.
        if (!intersects(o)) return {};
        const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        return {x0, y0, x1 - x0, y1 - y0};
    }
    Rect inset(const EdgeInsets& e) const {
        // Insets larger than the size give a negative width or height, which isEmpty then reports
        // as empty.
        return {origin.x + e.left, origin.y + e.top, size.width - e.left - e.right,
                size.height - e.top - e.bottom};
    }
    Rect offsetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, size.width, size.height};
    }
    bool operator==(const Rect&) const = default;
};

// The subset of affine transforms the screens use: scale about the centre, then translate.
struct Transform {
    double scaleX = 1;
    double scaleY = 1;
    double translateX = 0;
    double translateY = 0;

    // The member defaults already are the identity: scale 1 and no translation.
    static Transform identity() { return {}; }
    static Transform translation(double tx, double ty) { return {1, 1, tx, ty}; }
    // Pure scaling, with zero translation.
    static Transform scale(double sx, double sy) { return {sx, sy, 0, 0}; }
    bool isIdentity() const { return scaleX == 1 && scaleY == 1 && translateX == 0 && translateY == 0; }
    bool operator==(const Transform&) const = default;
};

} // namespace graphics
