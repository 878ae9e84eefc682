/*
 * Measures text with one of two FontMetrics implementations, a fixed per-character table or
 * advances scaled from a FontFile's design units, and keeps a process-wide current choice behind
 * one mutex. current() chooses lazily, trying the FreeType metrics first and falling back to the
 * table. setCurrent swaps in another set and bumps a generation counter that callers compare to
 * spot stale measurements. Scope pairs two setCurrent calls so the earlier metrics come back when
 * it is destroyed.
 */
#include "platform/graphics/FontMetrics.h"

#include "platform/graphics/FontFile.h"

#include <mutex>
#include <unicode/uchar.h>

namespace graphics {

namespace {

// Advances in eighths of an em, so that sums of them at usual sizes stay exact.
double asciiEighths(char32_t c) {
    // Only printable ASCII reaches here (advance checks 0x20..0x7E): 'W' is 7 eighths, so at 16
    // points it advances 7 / 8 * 16 = 14.
    switch (c) {
    case ' ':
    case '!':
    case '\'':
    case ',':
    case '.':
    case ':':
    case ';':
    case 'I':
    case 'i':
    case 'j':
    case 'l':
    case '|':
    case '`':
        return 2;
    case '"':
    case '(':
    case ')':
    case '-':
    case '/':
    case '[':
    case '\\':
    case ']':
    case '{':
    case '}':
    case 'f':
    case 'r':
    case 't':
        return 3;
    case 'm':
    case 'w':
    case '%':
    case '&':
    case '@':
        return 6;
    case 'M':
    case 'W':
        return 7;
    default:
        break;
    }
    if (c >= 'A' && c <= 'Z') return 5;
    return 4; // other lower-case letters, digits and symbols
}

bool isZeroWidth(char32_t c) {
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR || category == U_NON_SPACING_MARK ||
           category == U_ENCLOSING_MARK;
}

bool isFullWidth(char32_t c) {
    const auto width = u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ||
           u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_EMOJI_PRESENTATION);
}

class FixedMetrics final : public FontMetrics {
public:
    double advance(char32_t c, const Font& font) const override {
        // The table settles ASCII before any Unicode property lookup; any other character that is
        // neither zero-width nor full-width gets half an em, 6 at size 12.
        if (c >= 0x20 && c < 0x7F) return asciiEighths(c) / 8 * font.size;
        if (isZeroWidth(c)) return 0;
        if (isFullWidth(c)) return font.size;
        return font.size / 2;
    }
    // Written so that ascent + descent is exactly the size.
    double ascent(const Font& font) const override { return font.size - descent(font); }
    double descent(const Font& font) const override { return font.size * 0.2; }
};

class FreeTypeMetrics final : public FontMetrics {
public:
    explicit FreeTypeMetrics(const FontFile& file) : m_file(file) {}
    double advance(char32_t c, const Font& font) const override {
        // Design units scale by size / unitsPerEm: 512 units in a 1024-unit em at 12 points is 6,
        // or 6.5 with bold. A zero advance returns before the bold widening, so zero-width glyphs
        // stay zero.
        const int units = m_file.advanceUnits(c);
        if (units == 0) return 0;
        double a = units * font.size / m_file.unitsPerEm();
        // The synthesised bold widens each glyph by a 24th of the em.
        if (font.bold) a += font.size / 24;
        return a;
    }
    double ascent(const Font& font) const override {
        return m_file.ascenderUnits() * font.size / m_file.unitsPerEm();
    }
    double descent(const Font& font) const override {
        return m_file.descenderUnits() * font.size / m_file.unitsPerEm();
    }

private:
    // A reference, not a copy, so the FontFile must outlive this object.
    const FontFile& m_file;
};

struct Current {
    std::mutex mutex;
    std::shared_ptr<const FontMetrics> metrics;
    // Counts setCurrent calls only; the lazy default chosen in current() leaves it unchanged.
    std::uint64_t generation = 0;
};
Current& currentState() {
    static Current c;
    return c;
}

} // namespace

std::shared_ptr<const FontMetrics> FontMetrics::fixed() {
    static const auto metrics = std::make_shared<const FixedMetrics>();
    return metrics;
}

std::shared_ptr<const FontMetrics> FontMetrics::freetype() {
    // The lambda runs once, so a font file missing on the first call keeps this null for the rest
    // of the process.
    static const std::shared_ptr<const FontMetrics> metrics = []() -> std::shared_ptr<const FontMetrics> {
        if (auto* file = FontFile::shared()) return std::make_shared<const FreeTypeMetrics>(*file);
        return nullptr;
    }();
    return metrics;
}

const FontMetrics& FontMetrics::current() {
    auto& c = currentState();
    std::lock_guard lock(c.mutex);
    if (!c.metrics) {
        c.metrics = freetype();
        if (!c.metrics) c.metrics = fixed();
    }
    return *c.metrics;
}

std::shared_ptr<const FontMetrics> FontMetrics::setCurrent(std::shared_ptr<const FontMetrics> metrics) {
    auto& c = currentState();
    std::lock_guard lock(c.mutex);
    // Hands back the previous metrics, null if current() had never run, so a Scope can put back
    // exactly that state.
    std::swap(c.metrics, metrics);
    ++c.generation;
    return metrics;
}

std::uint64_t FontMetrics::generation() {
    auto& c = currentState();
    std::lock_guard lock(c.mutex);
    return c.generation;
}

FontMetrics::Scope::Scope(std::shared_ptr<const FontMetrics> metrics) {
    // A null argument leaves m_set false, so the destructor restores nothing.
    if (!metrics) return;
    m_set = true;
    m_previous = setCurrent(std::move(metrics));
}

FontMetrics::Scope::~Scope() {
    if (m_set) setCurrent(std::move(m_previous));
}

} // namespace graphics
