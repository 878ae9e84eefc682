#pragma once

#include "platform/graphics/Font.h"

#include <cstdint>
#include <memory>

namespace graphics {

// Glyph advances and line metrics, behind one interface: a fixed table in unit tests (so
// expected heights are exact) and FreeType over the installed CJK font for drawing.
class FontMetrics {
public:
    virtual ~FontMetrics() = default;
    // Advance of one code point in points.
    virtual double advance(char32_t codePoint, const Font& font) const = 0;
    virtual double ascent(const Font& font) const = 0;
    virtual double descent(const Font& font) const = 0; // positive, below the baseline
    double lineHeight(const Font& font) const { return ascent(font) + descent(font); }

    // The metrics used by measuring and drawing. Defaults to the FreeType metrics when the
    // font file is found, else to the fixed table.
    static const FontMetrics& current();
    static std::shared_ptr<const FontMetrics> setCurrent(std::shared_ptr<const FontMetrics> metrics);
    // Changes with every setCurrent: what was measured under another generation is stale.
    static std::uint64_t generation();

    // The fixed table: full-width characters one em, ASCII from a table, ascent 0.8 em,
    // descent 0.2 em (so a line is exactly one em high).
    static std::shared_ptr<const FontMetrics> fixed();
    // FreeType over the installed CJK font; null when the font file is missing.
    static std::shared_ptr<const FontMetrics> freetype();

    // Makes the metrics current until the scope ends, then the ones before again; null
    // changes nothing. The program's environment holds one.
    class Scope {
    public:
        explicit Scope(std::shared_ptr<const FontMetrics> metrics);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        bool m_set = false;
        std::shared_ptr<const FontMetrics> m_previous;
    };
};

} // namespace graphics
