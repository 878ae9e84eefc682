/*
 * Builds Images from a fill colour, from PNG or JPEG bytes through the codec, from files, and by
 * name from a resource folder, and derives new Images by resampling, cropping and adding stretch
 * caps. Named lookups share one mutex-guarded state holding the folder, a cache by name and the
 * names already logged; a name whose file cannot be found or decoded yields a drawn placeholder
 * instead of an error. Resampling wraps pixel buffers as cairo surfaces without copying, which
 * works because Image keeps premultiplied ARGB32 words.
 */
#include "platform/graphics/Image.h"

#include "cmake/build_paths.h"
#include "platform/core/Log.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/graphics/Painter.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

namespace graphics {

namespace {

// Colour (1, 0.5, 0) at alpha 0.5 gives alpha round(127.5) = 128, red 128, green round(63.75) = 64
// and blue 0; clamping first keeps each channel within its own byte.
std::uint32_t premultiplied(const Color& c) {
    auto ch = [](double v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const double a = std::clamp(c.a, 0.0, 1.0);
    return ch(a) << 24 | ch(c.r * a) << 16 | ch(c.g * a) << 8 | ch(c.b * a);
}

cairo_surface_t* surfaceOf(const Image& image) {
    // The surface points into the image's own vector: it must be destroyed before that image goes,
    // and drawing into it writes the image's pixels.
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(image.data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.stride());
}

double scaleFromFileName(const std::string& path) {
    const std::string stem = std::filesystem::path(path).stem().string();
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@2x") == 0) return 2;
    if (stem.size() > 3 && stem.compare(stem.size() - 3, 3, "@3x") == 0) return 3;
    return 1;
}

struct NamedState {
    std::mutex mutex;
    std::string directory;
    std::map<std::string, std::shared_ptr<Image>> cache;
    // Names already reported, so each missing name logs once until setResourceDirectory clears the
    // set.
    std::set<std::string> logged;
};
NamedState& namedState() {
    static NamedState s;
    return s;
}

bool acceptableName(const std::string& name) {
    // Absolute paths, backslashes, embedded NULs and any ".." component are refused, so a name
    // only reaches files under the images folder.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return false;
    for (const auto& part : std::filesystem::path(name))
        if (part == "..") return false;
    return true;
}

std::shared_ptr<Image> placeholder(const std::string& name) {
    constexpr double kSide = 40;
    // 40 points at scale 2 is an 80 x 80 pixel bitmap; the name wraps by character inside a
    // 2-point margin and is centred vertically by its laid-out height.
    Painter painter({kSide, kSide}, 2.0);
    painter.fillRect({0, 0, kSide, kSide}, Color::hex(0xEEEEEE));
    painter.strokeRect({0, 0, kSide, kSide}, Color::hex(0xBBBBBB), 1);
    TextLayoutOptions options;
    options.maxWidth = kSide - 4;
    options.maxHeight = kSide - 4;
    options.lineBreakMode = LineBreakMode::CharWrap;
    const auto layout =
        TextLayout::layout({TextRun{name, Font::systemFont(8), Color::hex(0x666666)}}, options);
    painter.drawText(layout, {2, (kSide - layout.size.height) / 2}, TextAlignment::Center, kSide - 4);
    return painter.toImage();
}

} // namespace

// Negative sizes become 0 and a non-positive scale becomes 1; pixels start at 0, fully
// transparent.
Image::Image(int pixelWidth, int pixelHeight, double scale)
    : m_width(std::max(0, pixelWidth)), m_height(std::max(0, pixelHeight)), m_scale(scale > 0 ? scale : 1),
      m_pixels(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0) {}

std::shared_ptr<Image> Image::create(int pixelWidth, int pixelHeight, double scale, const Color& fill) {
    auto image = std::make_shared<Image>(pixelWidth, pixelHeight, scale);
    std::fill(image->m_pixels.begin(), image->m_pixels.end(), premultiplied(fill));
    return image;
}

core::Result<std::shared_ptr<Image>> Image::decode(const std::uint8_t* bytes, std::size_t size,
                                                   double scale) {
    return decodeWithin(bytes, size, 0, scale);
}

core::Result<std::shared_ptr<Image>> Image::decodeWithin(const std::uint8_t* bytes, std::size_t size,
                                                         long long maxPixels, double scale) {
    auto decoded = codec::decodeWithin(bytes, size, maxPixels);
    if (!decoded) return decoded.error();
    auto image = std::make_shared<Image>(decoded->width, decoded->height, scale);
    image->m_pixels = std::move(decoded->pixels);
    return image;
}

core::Result<std::shared_ptr<Image>> Image::decode(const foundation::Data& bytes, double scale) {
    return decode(bytes.data(), bytes.size(), scale);
}

core::Result<std::shared_ptr<Image>> Image::fromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return core::makeError("cannot open image file " + path);
    const foundation::Data bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto image = decode(bytes, scaleFromFileName(path));
    if (!image) return core::makeError(image.error().message + ": " + path);
    return image;
}

void Image::setResourceDirectory(std::string directory) {
    auto& s = namedState();
    std::lock_guard lock(s.mutex);
    s.directory = std::move(directory);
    s.cache.clear();
    s.logged.clear();
}

std::string Image::resourceDirectory() {
    {
        auto& s = namedState();
        std::lock_guard lock(s.mutex);
        // An explicit directory wins; the lock is released before the environment is read.
        if (!s.directory.empty()) return s.directory;
    }
    if (const char* env = std::getenv("SC_RESOURCE_DIR"); env && *env) return env;
    if (const char* env = std::getenv("SC_SOURCE_DIR"); env && *env) return std::string(env) + "/resources";
#ifdef SC_SOURCE_DIR
    return std::string(SC_SOURCE_DIR) + "/resources";
#else
    return "resources";
#endif
}

std::shared_ptr<Image> Image::named(const std::string& name) {
    auto& s = namedState();
    {
        std::lock_guard lock(s.mutex);
        // Loading happens outside the lock so disk and decoding work do not block other lookups.
        if (auto it = s.cache.find(name); it != s.cache.end()) return it->second;
    }
    std::shared_ptr<Image> image;
    std::string problem = "image not found: " + name;
    if (acceptableName(name)) {
        const std::filesystem::path folder = std::filesystem::path(resourceDirectory()) / "images";
        for (const std::string& candidate : {name, name + ".png", name + "@2x.png", name + ".jpg"}) {
            std::error_code ec;
            const auto path = folder / candidate;
            if (!std::filesystem::is_regular_file(path, ec)) continue;
            auto loaded = fromFile(path.string());
            if (loaded) {
                image = std::move(loaded.value());
                break;
            }
            // Keeps the latest reason; a candidate that is not a regular file is skipped without
            // changing it.
            problem = "image not readable: " + name + " (" + loaded.error().message + ")";
        }
    } else {
        problem = "image name refused: " + name;
    }
    if (!image) {
        image = placeholder(name);
        image->m_placeholder = true;
    }
    image->m_name = name;

    bool log = false;
    {
        std::lock_guard lock(s.mutex);
        // Two threads may load the same name at once; emplace keeps the first one stored, both
        // return it, and only the inserting thread can log.
        auto [it, inserted] = s.cache.emplace(name, image);
        image = it->second;
        log = inserted && image->m_placeholder && s.logged.insert(name).second;
    }
    if (log) core::Log::line(problem);
    return image;
}

std::shared_ptr<Image> Image::scaledToSize(Size size) const {
    // Points times scale, at least one pixel: 10 x 10 points at scale 2 gives 20 x 20 pixels.
    const int w = std::max(1, static_cast<int>(std::lround(size.width * m_scale)));
    const int h = std::max(1, static_cast<int>(std::lround(size.height * m_scale)));
    auto out = std::make_shared<Image>(w, h, m_scale);
    // An empty source leaves the result fully transparent.
    if (m_width == 0 || m_height == 0) return out;
    cairo_surface_t* src = surfaceOf(*this);
    cairo_surface_t* dst = surfaceOf(*out);
    cairo_t* cr = cairo_create(dst);
    cairo_scale(cr, static_cast<double>(w) / m_width, static_cast<double>(h) / m_height);
    cairo_set_source_surface(cr, src, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // SOURCE replaces instead of blending, and PAD repeats edge pixels so filtering does not fade
    // the borders toward transparent.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_destroy(cr);
    // Flushed before the surfaces are destroyed so cairo's writes are in the pixel vector.
    cairo_surface_flush(dst);
    cairo_surface_destroy(dst);
    cairo_surface_destroy(src);
    return out;
}

std::shared_ptr<Image> Image::cropped(const Rect& rect) const {
    // Points become pixels clamped to the bitmap: rect (1, 1, 2, 2) at scale 2 covers pixels 2 to
    // 6 on each axis, a 4 x 4 crop.
    const int x0 = std::clamp(static_cast<int>(std::lround(rect.minX() * m_scale)), 0, m_width);
    const int y0 = std::clamp(static_cast<int>(std::lround(rect.minY() * m_scale)), 0, m_height);
    const int x1 = std::clamp(static_cast<int>(std::lround(rect.maxX() * m_scale)), 0, m_width);
    const int y1 = std::clamp(static_cast<int>(std::lround(rect.maxY() * m_scale)), 0, m_height);
    if (x1 <= x0 || y1 <= y0) return nullptr;
    auto out = std::make_shared<Image>(x1 - x0, y1 - y0, m_scale);
    for (int y = y0; y < y1; ++y)
        std::copy_n(&m_pixels[static_cast<std::size_t>(y) * m_width + x0], x1 - x0,
                    &out->m_pixels[static_cast<std::size_t>(y - y0) * out->m_width]);
    return out;
}

std::shared_ptr<Image> Image::stretchable(double leftCapWidth, double topCapHeight) const {
    // The copy carries pixels, name and placeholder flag; the caps are then clamped to the size in
    // points.
    auto out = std::make_shared<Image>(*this);
    out->m_leftCap = std::clamp(leftCapWidth, 0.0, size().width);
    out->m_topCap = std::clamp(topCapHeight, 0.0, size().height);
    return out;
}

core::Result<foundation::Data> Image::jpegData(double quality) const {
    return codec::encodeJpeg(m_pixels.data(), m_width, m_height, quality);
}

core::Result<foundation::Data> Image::pngData() const {
    return codec::encodePng(m_pixels.data(), m_width, m_height);
}

Color Image::pixelAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return Color::clear();
    const std::uint32_t p = m_pixels[static_cast<std::size_t>(y) * m_width + x];
    const double a = (p >> 24) / 255.0;
    if (a <= 0) return Color::clear();
    // Undoes premultiplication; the min caps rounding that would push a channel above 1.
    auto ch = [&](int shift) { return std::min(1.0, ((p >> shift) & 0xFF) / 255.0 / a); };
    return {ch(16), ch(8), ch(0), a};
}

} // namespace graphics
