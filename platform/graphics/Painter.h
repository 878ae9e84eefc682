#pragma once

#include "platform/core/Result.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/TextLayout.h"

#include <memory>
#include <string>

namespace graphics {

class Image;

// Draws into an RGBA surface with cairo, in points (scaled by the surface's scale).
// Views draw themselves through it; the renderer saves the result as PNG.
class Painter {
public:
    Painter(Size sizeInPoints, double scale = 1.0);
    ~Painter();
    Painter(const Painter&) = delete;
    Painter& operator=(const Painter&) = delete;

    void save();
    void restore();
    void translate(double dx, double dy);
    void scale(double sx, double sy);
    // Multiplies the alpha of everything drawn until the matching restore().
    void pushAlpha(double alpha);
    void popAlpha();
    void clipToRect(const Rect& rect, double cornerRadius = 0);

    void fillRect(const Rect& rect, const Color& color, double cornerRadius = 0);
    void strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius = 0);
    void drawLine(Point from, Point to, const Color& color, double lineWidth);
    void fillEllipse(const Rect& rect, const Color& color);
    // Draws the image scaled into rect.
    void drawImage(const Image& image, const Rect& rect);
    // Draws a laid-out text with its top-left corner at origin.
    void drawText(const TextLayoutResult& layout, Point origin, TextAlignment alignment = TextAlignment::Left,
                  double boxWidth = 0);

    // Reads back one pixel, for tests (point coordinates).
    Color pixelAt(Point p) const;
    core::Status writePng(const std::string& path) const;
    // The drawing as an image (for snapshots of views).
    std::shared_ptr<Image> toImage() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace graphics
