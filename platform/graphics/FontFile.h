#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

typedef struct FT_LibraryRec_* FT_Library;
typedef struct FT_FaceRec_* FT_Face;
typedef struct _cairo_font_face cairo_font_face_t;

namespace graphics {

// The installed CJK font, opened once and shared by the FreeType metrics (advances) and
// the painter (glyphs). Every face name maps to it; bold is drawn with a synthesised bold.
// A character the CJK font lacks (an emoji) comes from the colour emoji font when that is
// installed: the choice is made per character, the same for measuring and drawing.
class FontFile {
public:
    // Null when no font file is found.
    static FontFile* shared();
    // The candidate paths, in order: SC_FONT_FILE, then the usual install folders.
    static const char* const* searchPaths();
    // The fallback's candidate paths, in order: SC_EMOJI_FONT_FILE, then the usual folders.
    static const char* const* fallbackSearchPaths();

    const std::string& path() const { return m_path; }
    // Empty when no fallback font is installed.
    const std::string& fallbackPath() const { return m_fallbackPath; }
    unsigned glyphIndex(char32_t codePoint) const;
    // Whether the glyph comes from the fallback font.
    bool usesFallback(char32_t codePoint) const;
    // Advance in the CJK font's units (0 for control and format characters), whichever
    // font the glyph comes from.
    int advanceUnits(char32_t codePoint) const;
    int unitsPerEm() const { return m_unitsPerEm; }
    int ascenderUnits() const { return m_ascender; }
    int descenderUnits() const { return m_descender; } // positive
    cairo_font_face_t* cairoFace(bool bold) const { return bold ? m_boldCairo : m_regularCairo; }
    // Null without a fallback font (it has no bold).
    cairo_font_face_t* fallbackCairoFace() const { return m_fallbackCairo; }

    ~FontFile();
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

private:
    FontFile() = default;
    bool open(const std::string& path);
    bool openFallback(const std::string& path);

    std::string m_path;
    FT_Library m_library = nullptr;
    FT_Face m_face = nullptr;
    FT_Face m_boldFace = nullptr; // a second face, so cairo keeps its bold settings apart
    cairo_font_face_t* m_regularCairo = nullptr;
    cairo_font_face_t* m_boldCairo = nullptr;
    int m_unitsPerEm = 1000;
    int m_ascender = 800;
    int m_descender = 200;

    std::string m_fallbackPath;
    FT_Face m_fallbackFace = nullptr;
    int m_fallbackUnitsPerEm = 1000;
    cairo_font_face_t* m_fallbackCairo = nullptr;

    struct Entry {
        unsigned glyph;
        int advance;
        bool fallback;
    };
    const Entry& entry(char32_t codePoint) const;
    mutable std::mutex m_mutex; // images may be drawn on worker threads
    mutable std::unordered_map<char32_t, Entry> m_cache;
};

} // namespace graphics
