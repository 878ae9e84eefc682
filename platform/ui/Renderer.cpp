/*
 * Draws a view tree into a Painter recursively: render() starts at a root with its bounds origin
 * at the painter's origin, renderSubview() maps each child from its superview's bounds to its own,
 * and renderContent() paints the background, draw(), the children and the border. Each level is
 * wrapped in save and restore, so translation, scale, alpha and clip stay within that subtree.
 */
#include "platform/ui/Renderer.h"

#include "platform/ui/View.h"

namespace ui {

void Renderer::render(const View& view, graphics::Painter& painter) {
    const double alpha = view.presentationAlpha();
    if (view.isHidden() || alpha < 0.01) return;
    painter.save();
    const Rect b = view.bounds();
    // A scroll view's bounds origin is its content offset, so shifting by minus the origin draws
    // the scrolled part of the content.
    painter.translate(-b.x(), -b.y());
    if (alpha < 1) painter.pushAlpha(alpha);
    renderContent(view, painter);
    painter.restore();
}

void Renderer::renderSubview(const View& view, graphics::Painter& painter) {
    const double alpha = view.presentationAlpha();
    if (view.isHidden() || alpha < 0.01) return;
    painter.save();
    // From the superview's bounds coordinates to this view's: centre, transform, bounds; with
    // what running layer animations make of them.
    const Transform t = view.presentationTransform();
    const Rect b = view.bounds();
    painter.translate(view.center().x + t.translateX, view.center().y + t.translateY);
    if (t.scaleX != 1 || t.scaleY != 1) painter.scale(t.scaleX, t.scaleY);
    // With centre (100, 50) and bounds 200 x 100 at origin 0, the view's top-left lands at (0, 0)
    // of the superview; scaling happens about the centre.
    painter.translate(-b.width() / 2 - b.x(), -b.height() / 2 - b.y());
    if (alpha < 1) painter.pushAlpha(alpha);
    renderContent(view, painter);
    painter.restore();
}

void Renderer::renderContent(const View& view, graphics::Painter& painter) {
    const Rect b = view.bounds();
    const double radius = view.cornerRadius();
    painter.fillRect(b, view.backgroundColor(), radius);
    // The inner save keeps the clip to draw() and the children, so the border drawn after the
    // restore is not clipped.
    painter.save();
    if (view.clipsToBounds()) painter.clipToRect(b, radius);
    view.draw(painter);
    for (const auto& sub : view.subviews())
        renderSubview(*sub, painter);
    painter.restore();
    if (view.borderWidth() > 0 && !view.borderColor().isClear()) {
        // The border lies inside the bounds, over the content.
        painter.strokeRect(b, view.borderColor(), view.borderWidth(), radius);
    }
}

std::unique_ptr<graphics::Painter> Renderer::snapshot(View& view, double scale) {
    // Lays out first, so the snapshot shows subview frames that layoutSubviews() sets.
    view.layoutIfNeeded();
    auto painter = std::make_unique<graphics::Painter>(view.bounds().size, scale);
    render(view, *painter);
    return painter;
}

core::Status Renderer::writePng(View& view, const std::string& path, double scale) {
    return snapshot(view, scale)->writePng(path);
}

} // namespace ui
