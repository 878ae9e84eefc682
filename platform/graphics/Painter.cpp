/*
 * Renders views into an ARGB32 cairo image surface sized in device pixels, while every call takes
 * points because the context is scaled once at construction. A stack of marks in Impl records
 * save() and pushAlpha() together, so restore() first composites the alpha groups opened after its
 * save() and only then restores cairo's state. Shape calls build a path and fill or stroke it.
 * drawImage wraps the image's pixels and draws them whole or as nine parts, and drawText turns
 * laid-out fragments into glyph runs, one per face. pixelAt, writePng and toImage flush the
 * surface before reading it back.
 */
#include "platform/graphics/Painter.h"

#include "platform/graphics/FontFile.h"
#include "platform/graphics/FontMetrics.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <unicode/utf8.h>
#include <vector>

namespace graphics {

struct Painter::Impl {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    // Device pixels per point; pixelAt uses it to map points to pixels, and toImage passes it on
    // to the Image.
    double scale = 1;
    Size size;
    // save() and pushAlpha() in the order they were made, so that restore() also closes
    // the alpha groups opened after its save().
    struct Mark {
        // True for a pushAlpha() mark, false for a save() mark.
        bool alpha;
        // The clamped alpha for a pushAlpha() mark, and 1 for a save() mark.
        double value;
    };
    std::vector<Mark> marks;
    cairo_font_options_t* fontOptions = nullptr;

    // Needs an open group: it ends the innermost group and paints it, scaled by alpha, onto what
    // was the target before the push.
    void popGroup(double alpha) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, alpha);
    }
};

namespace {

void setColor(cairo_t* cr, const Color& c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

void roundedRectPath(cairo_t* cr, const Rect& r, double radius) {
    // The radius is clamped to half the shorter side, so the arcs never overlap: a 100x20 rect
    // with radius 15 gets radius 10 and round ends.
    radius = std::min({radius, r.width() / 2, r.height() / 2});
    if (radius <= 0) {
        cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
        return;
    }
    // A new sub-path keeps the first arc from being joined by a line to any current point. The
    // arcs then run clockwise from the top-right corner.
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -M_PI / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, M_PI / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, M_PI / 2, M_PI);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Draws the part (sx, sy, sw, sh in pixels) of an image surface into dst (points). The part
// is sampled on its own, so that smoothing does not bleed the neighbouring parts in. Parts
// that meet other parts clip on whole device pixels: two smoothed edges sharing a pixel
// between them would each cover it only in part and leave a lighter seam.
void drawPart(cairo_t* cr, cairo_surface_t* surface, double sx, double sy, double sw, double sh,
              const Rect& dst, bool pixelAligned = false) {
    // Empty parts are skipped, which also keeps the scale below from dividing by zero.
    if (sw <= 0 || sh <= 0 || dst.width() <= 0 || dst.height() <= 0) return;
    // The subsurface exposes only this rectangle, so padding and filtering read its own edge
    // pixels and never its neighbours'.
    cairo_surface_t* part = cairo_surface_create_for_rectangle(surface, sx, sy, sw, sh);
    cairo_save(cr);
    // Without antialiasing, the rectangular clip snaps to whole device pixels.
    if (pixelAligned) cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_rectangle(cr, dst.x(), dst.y(), dst.width(), dst.height());
    cairo_clip(cr);
    cairo_translate(cr, dst.x(), dst.y());
    // Maps the part's pixels onto dst: a 10x10 pixel part drawn into a 20x5 point rect scales by 2
    // and 0.5.
    cairo_scale(cr, dst.width() / sw, dst.height() / sh);
    cairo_set_source_surface(cr, part, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // At the part's border, smoothing repeats the edge pixels instead of fading to transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(part);
}

} // namespace

Painter::Painter(Size sizeInPoints, double scale) : m_impl(std::make_unique<Impl>()) {
    auto& d = *m_impl;
    // A non-positive scale falls back to 1.
    d.scale = scale > 0 ? scale : 1;
    d.size = sizeInPoints;
    // The small epsilon stops rounding error from adding a pixel when size times scale is meant to
    // be whole. Each side is at least one pixel, even for an empty size.
    const int w = std::max(1, static_cast<int>(std::ceil(sizeInPoints.width * d.scale - 1e-9)));
    const int h = std::max(1, static_cast<int>(std::ceil(sizeInPoints.height * d.scale - 1e-9)));
    d.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    d.cr = cairo_create(d.surface);
    // Scaled once here, so all later coordinates are in points.
    cairo_scale(d.cr, d.scale, d.scale);
    d.fontOptions = cairo_font_options_create();
    // Glyphs go exactly where the layout put them.
    cairo_font_options_set_hint_metrics(d.fontOptions, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(d.fontOptions, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(d.fontOptions, CAIRO_ANTIALIAS_GRAY);
    cairo_set_font_options(d.cr, d.fontOptions);
}

Painter::~Painter() {
    cairo_font_options_destroy(m_impl->fontOptions);
    // The context goes before the surface it draws into.
    cairo_destroy(m_impl->cr);
    cairo_surface_destroy(m_impl->surface);
}

void Painter::save() {
    // Each save() pushes a non-alpha mark next to its cairo_save, so restore() can find where it
    // stops.
    m_impl->marks.push_back({false, 1});
    cairo_save(m_impl->cr);
}

void Painter::restore() {
    auto& d = *m_impl;
    // Groups opened since the last save() are composited innermost first, so the cairo_restore
    // below matches its own cairo_save. For example, save, pushAlpha(0.5), pushAlpha(0.5), restore
    // pops two groups, giving 0.25 in effect.
    while (!d.marks.empty() && d.marks.back().alpha) {
        d.popGroup(d.marks.back().value);
        d.marks.pop_back();
    }
    if (d.marks.empty()) return; // unbalanced: nothing to restore
    d.marks.pop_back();
    cairo_restore(d.cr);
}

void Painter::translate(double dx, double dy) {
    cairo_translate(m_impl->cr, dx, dy);
}

void Painter::scale(double sx, double sy) {
    // Both factors become tiny when either one is zero.
    if (sx == 0 || sy == 0) sx = sy = 1e-9; // a zero scale would make cairo's matrix singular
    cairo_scale(m_impl->cr, sx, sy);
}

void Painter::pushAlpha(double alpha) {
    // Alpha is clamped to 0..1. Drawing collects in the group until popAlpha() or an enclosing
    // restore().
    m_impl->marks.push_back({true, std::clamp(alpha, 0.0, 1.0)});
    cairo_push_group(m_impl->cr);
}

void Painter::popAlpha() {
    auto& d = *m_impl;
    // Does nothing when the top mark is a save(), so a group is never closed across a save()
    // boundary.
    if (d.marks.empty() || !d.marks.back().alpha) return;
    d.popGroup(d.marks.back().value);
    d.marks.pop_back();
}

void Painter::clipToRect(const Rect& rect, double cornerRadius) {
    roundedRectPath(m_impl->cr, rect, cornerRadius);
    // Intersects with the current clip and lasts until restore().
    cairo_clip(m_impl->cr);
}

void Painter::fillRect(const Rect& rect, const Color& color, double cornerRadius) {
    if (rect.isEmpty() || color.isClear()) return;
    auto* cr = m_impl->cr;
    roundedRectPath(cr, rect, cornerRadius);
    setColor(cr, color);
    cairo_fill(cr);
}

void Painter::strokeRect(const Rect& rect, const Color& color, double lineWidth, double cornerRadius) {
    if (rect.isEmpty() || color.isClear() || lineWidth <= 0) return;
    auto* cr = m_impl->cr;
    // The line lies inside the rect, as a view's border does.
    const double half = lineWidth / 2;
    // The path is inset by half the line, so the stroke's outer edge lies on rect, and the radius
    // shrinks by as much, so the outer curve keeps cornerRadius. Rect 0,0,10,10 with width 2 and
    // radius 4 gives path 1,1,8,8 with radius 3.
    roundedRectPath(cr, rect.inset({half, half, half, half}), std::max(0.0, cornerRadius - half));
    setColor(cr, color);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void Painter::drawLine(Point from, Point to, const Color& color, double lineWidth) {
    if (color.isClear() || lineWidth <= 0) return;
    auto* cr = m_impl->cr;
    cairo_move_to(cr, from.x, from.y);
    cairo_line_to(cr, to.x, to.y);
    setColor(cr, color);
    cairo_set_line_width(cr, lineWidth);
    cairo_stroke(cr);
}

void Painter::fillEllipse(const Rect& rect, const Color& color) {
    if (rect.isEmpty() || color.isClear()) return;
    auto* cr = m_impl->cr;
    // The ellipse is a unit circle under a translate and scale. The path survives the restore, so
    // the fill uses the unscaled matrix.
    cairo_save(cr);
    cairo_translate(cr, rect.midX(), rect.midY());
    cairo_scale(cr, rect.width() / 2, rect.height() / 2);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(cr);
    setColor(cr, color);
    cairo_fill(cr);
}

void Painter::drawImage(const Image& image, const Rect& rect) {
    if (rect.isEmpty() || image.pixelWidth() == 0 || image.pixelHeight() == 0) return;
    auto* cr = m_impl->cr;
    // The surface reads the image's own buffer, so the image must outlive it until the destroy
    // below.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.stride());
    // pw and ph are in pixels. s turns the image's point lengths into pixels for drawPart.
    const double pw = image.pixelWidth(), ph = image.pixelHeight(), s = image.scale();
    if (!image.hasCaps()) {
        drawPart(cr, surface, 0, 0, pw, ph, rect);
    } else {
        // Nine parts: caps keep their size (shrunk in proportion when the rect is smaller),
        // the one-point middle stretches.
        auto split = [](double cap, double total, double target, double& a, double& mid, double& b,
                        double& ta, double& tmid, double& tb) {
            // Along one axis and in points, split gives the source lengths a, mid and b and the
            // target lengths ta, tmid and tb. With cap 10, total 21 and target 15: a=10, mid=1,
            // b=10, then the caps shrink by 0.75 to 7.5 each and tmid=0. With target 50, the caps
            // stay 10 and tmid=30.
            if (cap <= 0) {
                // With no cap, the whole image is the stretching middle.
                a = b = 0;
                mid = total;
            } else {
                a = std::min(cap, total);
                mid = std::min(1.0, total - a);
                b = std::max(0.0, total - a - mid);
            }
            ta = a;
            tb = b;
            if (ta + tb > target) {
                const double f = target / (ta + tb);
                ta *= f;
                tb *= f;
            }
            tmid = std::max(0.0, target - ta - tb);
        };
        // a and b hold source column widths and row heights; t and u hold their target sizes.
        double a[3], t[3], b[3], u[3];
        split(image.leftCapWidth(), image.size().width, rect.width(), a[0], a[1], a[2], t[0], t[1], t[2]);
        split(image.topCapHeight(), image.size().height, rect.height(), b[0], b[1], b[2], u[0], u[1], u[2]);
        double sy = 0, dy = rect.y();
        for (int row = 0; row < 3; ++row) {
            double sx = 0, dx = rect.x();
            for (int col = 0; col < 3; ++col) {
                // Source offsets are multiplied by s into pixels. Every part is pixel-aligned, so
                // neighbouring parts meet on whole device pixels.
                drawPart(cr, surface, sx * s, sy * s, a[col] * s, b[row] * s, Rect(dx, dy, t[col], u[row]),
                         true);
                sx += a[col];
                dx += t[col];
            }
            sy += b[row];
            dy += u[row];
        }
    }
    cairo_surface_destroy(surface);
}

void Painter::drawText(const TextLayoutResult& layout, Point origin, TextAlignment alignment,
                       double boxWidth) {
    const FontFile* file = FontFile::shared();
    // Nothing is drawn without the shared font file.
    if (!file) return;
    auto* cr = m_impl->cr;
    const FontMetrics& metrics = FontMetrics::current();
    // A non-positive boxWidth aligns lines within the layout's own width.
    const double box = boxWidth > 0 ? boxWidth : layout.size.width;
    // Glyphs of the CJK font and of the fallback font go in separate runs, each shown in its
    // own face.
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_glyph_t> fallbackGlyphs;
    for (const auto& line : layout.lines) {
        double x = origin.x;
        // With box 100 and a 60-wide line, centring adds 20 and right alignment adds 40.
        if (alignment == TextAlignment::Center)
            x += (box - line.width) / 2;
        else if (alignment == TextAlignment::Right)
            x += box - line.width;
        const double baseline = origin.y + line.baseline;
        for (const auto& fragment : line.fragments) {
            if (fragment.color.isClear() || fragment.text.empty()) continue;
            // The glyph buffers are reused for each fragment.
            glyphs.clear();
            fallbackGlyphs.clear();
            double pen = x + fragment.x;
            const char* s = fragment.text.data();
            const auto n = static_cast<int32_t>(fragment.text.size());
            for (int32_t i = 0; i < n;) {
                UChar32 c;
                U8_NEXT(s, i, n, c);
                // U8_NEXT gives a negative value for an ill-formed sequence, which is drawn as
                // U+FFFD.
                if (c < 0) c = 0xFFFD;
                const auto cp = static_cast<char32_t>(c);
                const double advance = metrics.advance(cp, fragment.font);
                // Control and format characters have neither glyph nor advance; a missing
                // glyph draws the font's box, as wide as it was measured.
                const unsigned glyph = file->glyphIndex(cp);
                if (file->usesFallback(cp))
                    fallbackGlyphs.push_back({glyph, pen, baseline});
                else if (glyph != 0 || file->advanceUnits(cp) != 0)
                    glyphs.push_back({glyph, pen, baseline});
                // The pen always moves by the measured advance, even when no glyph is pushed, so
                // positions match the layout.
                pen += advance;
            }
            setColor(cr, fragment.color);
            // Both runs share the fragment's colour and size. The main face depends on the
            // fragment's bold flag.
            cairo_set_font_size(cr, fragment.font.size);
            if (!glyphs.empty()) {
                cairo_set_font_face(cr, file->cairoFace(fragment.font.bold));
                cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
            }
            if (!fallbackGlyphs.empty()) {
                cairo_set_font_face(cr, file->fallbackCairoFace());
                cairo_show_glyphs(cr, fallbackGlyphs.data(), static_cast<int>(fallbackGlyphs.size()));
            }
        }
    }
}

Color Painter::pixelAt(Point p) const {
    auto* surface = m_impl->surface;
    cairo_surface_flush(surface);
    // Points map to device pixels by flooring. Anything outside the surface reads as clear.
    const int x = static_cast<int>(std::floor(p.x * m_impl->scale));
    const int y = static_cast<int>(std::floor(p.y * m_impl->scale));
    if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(surface) ||
        y >= cairo_image_surface_get_height(surface))
        return Color::clear();
    // Rows are stride bytes apart, which may be more than four bytes per pixel.
    const auto* row = cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface);
    const std::uint32_t v = reinterpret_cast<const std::uint32_t*>(row)[x];
    const double a = (v >> 24) / 255.0;
    if (a <= 0) return Color::clear();
    // Stored channels are premultiplied, so each is divided by alpha and capped at 1: 0x80400000
    // gives a≈0.502 and red≈0.5.
    auto ch = [&](int shift) { return std::min(1.0, ((v >> shift) & 0xFF) / 255.0 / a); };
    return {ch(16), ch(8), ch(0), a};
}

core::Status Painter::writePng(const std::string& path) const {
    cairo_surface_flush(m_impl->surface);
    const auto status = cairo_surface_write_to_png(m_impl->surface, path.c_str());
    // cairo's failure becomes an error status carrying its message.
    if (status != CAIRO_STATUS_SUCCESS)
        return core::makeError("cannot write " + path + ": " + cairo_status_to_string(status));
    return {};
}

std::shared_ptr<Image> Painter::toImage() const {
    auto* surface = m_impl->surface;
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    auto image = std::make_shared<Image>(w, h, m_impl->scale);
    const auto* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Rows are copied one by one because the surface's stride may be wider than the Image's packed
    // rows of w pixels.
    for (int y = 0; y < h; ++y)
        std::copy_n(reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride), w,
                    image->mutableData() + static_cast<std::size_t>(y) * w);
    return image;
}

} // namespace graphics
