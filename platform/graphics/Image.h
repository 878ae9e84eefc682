#pragma once

#include "platform/core/Result.h"
#include "platform/foundation/Value.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace graphics {

// An immutable bitmap with a scale (pixels per point), shared between views. Operations
// that change an image return a new one. Pixels are kept premultiplied in cairo's ARGB32
// layout so that the painter draws them without a copy.
class Image {
public:
    // A bitmap of pixelWidth x pixelHeight filled with one colour.
    static std::shared_ptr<Image> create(int pixelWidth, int pixelHeight, double scale = 1.0,
                                         const Color& fill = Color::clear());
    // PNG or JPEG, told apart by their signatures.
    static core::Result<std::shared_ptr<Image>> decode(const std::uint8_t* bytes, std::size_t size,
                                                       double scale = 1.0);
    static core::Result<std::shared_ptr<Image>> decode(const foundation::Data& bytes, double scale = 1.0);
    // The same at no more than maxPixels pixels (0: no bound): a larger picture comes scaled down by a whole
    // factor, decoded row by row without ever holding its full size.
    static core::Result<std::shared_ptr<Image>> decodeWithin(const std::uint8_t* bytes, std::size_t size,
                                                             long long maxPixels, double scale = 1.0);
    // Reads a PNG or JPEG file; "name@2x.png" and "name@3x.png" get scale 2 and 3.
    static core::Result<std::shared_ptr<Image>> fromFile(const std::string& path);

    // An image of the app's resources/images/ folder: tries name, name.png, name@2x.png and
    // name.jpg. A name with no file gives a placeholder (the name on a light background,
    // 40x40 points) and one log line per name. Images are cached by name.
    static std::shared_ptr<Image> named(const std::string& name);
    // Where named() looks; empty restores the default (the SC_RESOURCE_DIR environment
    // variable, else resources/ under SC_SOURCE_DIR). Clears the cache.
    static void setResourceDirectory(std::string directory);
    static std::string resourceDirectory();

    Size size() const { return {m_width / m_scale, m_height / m_scale}; }
    double scale() const { return m_scale; }
    int pixelWidth() const { return m_width; }
    int pixelHeight() const { return m_height; }
    // The name named() loaded it by (also for placeholders); empty otherwise.
    const std::string& name() const { return m_name; }
    bool isPlaceholder() const { return m_placeholder; }

    // The image resampled to a size in points, at the same scale.
    std::shared_ptr<Image> scaledToSize(Size size) const;
    // The part inside rect (points), clamped to the image; null when nothing is left.
    std::shared_ptr<Image> cropped(const Rect& rect) const;
    // A copy drawn stretched in nine parts: the left leftCapWidth and the top topCapHeight
    // points stay as they are, the column and row after them stretch, and the rest of
    // each side stays as it is. A cap of 0 stretches that direction whole.
    std::shared_ptr<Image> stretchable(double leftCapWidth, double topCapHeight) const;
    double leftCapWidth() const { return m_leftCap; }
    double topCapHeight() const { return m_topCap; }
    bool hasCaps() const { return m_leftCap > 0 || m_topCap > 0; }

    // JPEG at a quality of 0..1 (transparent parts come out black); PNG keeps alpha.
    core::Result<foundation::Data> jpegData(double quality) const;
    core::Result<foundation::Data> pngData() const;

    // One pixel (pixel coordinates), not premultiplied; clear outside the bitmap.
    Color pixelAt(int x, int y) const;

    // The premultiplied ARGB32 pixels, row after row (stride = 4 * pixelWidth).
    const std::uint32_t* data() const { return m_pixels.data(); }
    std::uint32_t* mutableData() { return m_pixels.data(); }
    int stride() const { return m_width * 4; }

    Image(int pixelWidth, int pixelHeight, double scale);

private:
    int m_width = 0;
    int m_height = 0;
    double m_scale = 1;
    double m_leftCap = 0;
    double m_topCap = 0;
    std::vector<std::uint32_t> m_pixels;
    std::string m_name;
    bool m_placeholder = false;
};

} // namespace graphics
