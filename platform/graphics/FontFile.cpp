/*
 * Loads the CJK font through FreeType, plus a colour emoji font when one is found, and wraps each
 * face for cairo. shared() builds the one instance: it tries the environment path, then the fixed
 * list. When no main font opens it returns null, while a missing fallback is accepted. entry()
 * caches the glyph, advance and source font of each code point under a mutex, so measuring and
 * drawing pick the same font. Fallback advances are scaled into the main font's units.
 */
#include "platform/graphics/FontFile.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include <cstdlib>
#include <filesystem>
#include <unicode/uchar.h>

namespace graphics {

namespace {
// Control and format characters, such as a zero-width joiner, get glyph 0 and a zero advance.
bool isInvisible(char32_t c) {
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_CONTROL_CHAR || category == U_FORMAT_CHAR;
}
} // namespace

// The array ends with a null pointer, and shared() stops its loop there.
const char* const* FontFile::searchPaths() {
    static const char* const paths[] = {
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
        "/usr/share/fonts/wqy-microhei/wqy-microhei.ttc",
        "/usr/share/fonts/truetype/wqy-microhei/wqy-microhei.ttc",
        "/usr/local/share/fonts/wqy-microhei.ttc",
        nullptr,
    };
    return paths;
}

const char* const* FontFile::fallbackSearchPaths() {
    static const char* const paths[] = {
        "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf",
        "/usr/share/fonts/noto/NotoColorEmoji.ttf",
        "/usr/local/share/fonts/NotoColorEmoji.ttf",
        nullptr,
    };
    return paths;
}

FontFile* FontFile::shared() {
    // The lambda runs once, through the static's thread-safe initialisation, and the instance it
    // returns is never deleted.
    static FontFile* file = []() -> FontFile* {
        auto* f = new FontFile;
        bool opened = false;
        // An empty variable is skipped, and a path that fails to open falls through to the list
        // below.
        if (const char* env = std::getenv("SC_FONT_FILE"); env && *env) opened = f->open(env);
        for (auto p = searchPaths(); !opened && *p; ++p)
            opened = f->open(*p);
        if (!opened) {
            delete f;
            return nullptr;
        }
        bool fallback = false;
        if (const char* env = std::getenv("SC_EMOJI_FONT_FILE"); env && *env) fallback = f->openFallback(env);
        for (auto p = fallbackSearchPaths(); !fallback && *p; ++p)
            fallback = f->openFallback(*p);
        return f;
    }();
    return file;
}

bool FontFile::open(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    // The library is created on the first attempt and reused by later attempts and by
    // openFallback.
    if (!m_library && FT_Init_FreeType(&m_library) != 0) return false;
    FT_Face face = nullptr;
    FT_Face bold = nullptr;
    if (FT_New_Face(m_library, path.c_str(), 0, &face) != 0) return false;
    // A second face from the same file, so the synthesised bold settings stay apart from the
    // regular face.
    if (FT_New_Face(m_library, path.c_str(), 0, &bold) != 0) {
        FT_Done_Face(face);
        return false;
    }
    m_face = face;
    m_boldFace = bold;
    m_path = path;
    // A zero em is replaced by 1000, so later divisions by unitsPerEm stay defined.
    m_unitsPerEm = face->units_per_EM ? face->units_per_EM : 1000;
    m_ascender = face->ascender;
    // FreeType gives the descender as a negative value, and it is stored here as a positive one.
    m_descender = -face->descender;
    m_regularCairo = cairo_ft_font_face_create_for_ft_face(m_face, 0);
    m_boldCairo = cairo_ft_font_face_create_for_ft_face(m_boldFace, 0);
    cairo_ft_font_face_set_synthesize(m_boldCairo, CAIRO_FT_SYNTHESIZE_BOLD);
    return true;
}

bool FontFile::openFallback(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    FT_Face face = nullptr;
    // Relies on m_library, which open() set up earlier; shared() calls this only after the main
    // font has opened.
    if (FT_New_Face(m_library, path.c_str(), 0, &face) != 0) return false;
    m_fallbackFace = face;
    m_fallbackPath = path;
    // A face of bitmap strikes alone (the colour emoji font) reports no em size of its own,
    // while its unscaled advances are in the units of its header's em.
    m_fallbackUnitsPerEm = face->units_per_EM;
    if (m_fallbackUnitsPerEm == 0)
        if (const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD)))
            m_fallbackUnitsPerEm = head->Units_Per_EM;
    // When neither the face nor its head table gives an em, the fallback's units are taken as the
    // main font's, so the scale factor is one.
    if (m_fallbackUnitsPerEm == 0) m_fallbackUnitsPerEm = m_unitsPerEm;
    // Colour emoji fonts hold bitmaps (or colour layers): cairo draws them in colour only
    // when asked to load colour glyphs.
    m_fallbackCairo = cairo_ft_font_face_create_for_ft_face(m_fallbackFace, FT_LOAD_COLOR);
    return true;
}

FontFile::~FontFile() {
    // The faces live as long as the process (shared() never deletes); this only runs on a
    // failed open.
    if (m_regularCairo) cairo_font_face_destroy(m_regularCairo);
    if (m_boldCairo) cairo_font_face_destroy(m_boldCairo);
    if (m_fallbackCairo) cairo_font_face_destroy(m_fallbackCairo);
    if (m_library) FT_Done_FreeType(m_library);
}

// The reference stays valid after later insertions, because unordered_map keeps its elements in
// place when it rehashes.
const FontFile::Entry& FontFile::entry(char32_t codePoint) const {
    std::lock_guard lock(m_mutex);
    auto it = m_cache.find(codePoint);
    if (it != m_cache.end()) return it->second;
    Entry e{0, 0, false};
    if (!isInvisible(codePoint)) {
        e.glyph = FT_Get_Char_Index(m_face, codePoint);
        FT_Fixed advance = 0;
        // The CJK font first: only what it lacks is looked for in the fallback.
        const unsigned fallbackGlyph =
            e.glyph == 0 && m_fallbackFace ? FT_Get_Char_Index(m_fallbackFace, codePoint) : 0;
        if (fallbackGlyph != 0 &&
            FT_Get_Advance(m_fallbackFace, fallbackGlyph, FT_LOAD_NO_SCALE, &advance) == 0) {
            // Integer scaling that truncates: a fallback advance of 2550 in a 2048 em, with a main
            // em of 1000, gives 2550000 / 2048 = 1245.
            e = {fallbackGlyph, static_cast<int>(advance * m_unitsPerEm / m_fallbackUnitsPerEm), true};
        } else if (FT_Get_Advance(m_face, e.glyph, FT_LOAD_NO_SCALE, &advance) == 0) {
            e.advance = static_cast<int>(advance);
        }
    }
    return m_cache.emplace(codePoint, e).first->second;
}

unsigned FontFile::glyphIndex(char32_t codePoint) const {
    return entry(codePoint).glyph;
}

bool FontFile::usesFallback(char32_t codePoint) const {
    return entry(codePoint).fallback;
}

int FontFile::advanceUnits(char32_t codePoint) const {
    return entry(codePoint).advance;
}

} // namespace graphics
